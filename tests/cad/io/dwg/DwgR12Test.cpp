// Release-12 drawings from the test writer: the entities equal their
// AC1015 form, the tables (layer colours and off state, dashes, anonymous
// block names), blocks without their end, owners of vertices and
// attributes, long texts, and damaged records noted with their offset.
#include "cad/io/DXF.h"
#include "cad/io/dwg/DWG12.h"
#include "cad/io/dwg/DWGConverter.h"
#include "cad/io/dwg/DWGReader.h"
#include "cad/model/annotations/DXFAnnotations.h"
#include "cad/model/core/CADConsts.h"
#include "cad/model/database/DXFConverter.h"
#include "cad/model/database/DXFViewport.h"
#include "cad/model/entities/DXFCurves.h"
#include "cad/model/text/DXFText.h"
#include "platform/classes/Streams.h"
#include "tests/cad/io/support/DxfDump.h"
#include "tests/support/dwg/DwgWriter.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

void R12Load(TcdDWGConverter& C, const dwgw::Bytes& Data, const std::string& Name = "r12.dwg") {
  TMemoryStream S;
  if (!Data.empty()) S.WriteBuffer(Data.data(), static_cast<Int64>(Data.size()));
  S.SetPosition(0);
  LoadDwgStream(C, &S, Name);
}

// The entity blocks of a dump ("E" line and its P/N/T lines), the handle
// left out; only the kinds asked for.
std::vector<std::string> R12Entities(const std::string& Dump, const std::set<std::string>& Kinds,
                                     const std::set<std::string>& Skip = {}) {
  std::vector<std::string> Out;
  std::istringstream In(Dump);
  bool Taking = false;
  for (std::string Line; std::getline(In, Line);) {
    if (Line.rfind("E ", 0) == 0) {
      std::istringstream W(Line);
      std::string E, Handle, Kind, Layer;
      W >> E >> Handle >> Kind >> Layer;
      Taking = Kinds.count(Kind) && !Skip.count(Handle);
      if (Taking) Out.push_back("E " + Kind + " " + Layer + "\n");
      continue;
    }
    if (Line.empty() || (Line[0] != 'P' && Line[0] != 'N' && Line[0] != 'T')) Taking = false;
    if (Taking) Out.back() += Line + "\n";
  }
  return Out;
}

std::vector<TcdDXFEntity*> R12Model(TcdDXFConverter& C) {
  std::vector<TcdDXFEntity*> Out;
  if (TcdDXFLayout* L = C.LayoutAt(0))
    for (Integer K = 0; K < L->Block()->CountChildEntities(); ++K) Out.push_back(L->Block()->ChildEntityAt(K));
  return Out;
}

dwgw::Bytes R12Line(double X, int16_t Layer = 0, uint8_t Flags = 0, const dwgw::Bytes& Common = {}) {
  dwgw::Bytes D;
  for (double V : {X, 0.0, 0.0, X + 1, 1.0, 0.0}) dwgw::PutRD(D, V);
  return dwgw::R12Record(1, Flags, Layer, 0, Common, D);
}

}  // namespace

TEST(DwgR12, EntitiesEqualTheirAc1015Form) {
  TcdDWGConverter Ref;
  R12Load(Ref, dwgw::EntitySampleFile("AC1015"));
  const std::set<std::string> Kinds = {"LINE", "ARC", "CIRCLE", "POINT", "3DFACE", "SOLID", "TEXT", "POLYLINE"};
  // The light-weight polyline and the meshes have no release-12 form here.
  const std::vector<std::string> Expected = R12Entities(DumpDxfDrawing(Ref), Kinds, {"49", "4F", "55"});
  ASSERT_EQ(Expected.size(), 8u);
  TcdDWGConverter C;
  R12Load(C, dwgw::R12SampleFile());
  EXPECT_EQ(R12Entities(DumpDxfDrawing(C), Kinds), Expected);
  EXPECT_EQ(C.LoadNotes().Find(Dwg12NoteDamagedRecord), nullptr);
  auto* P = dynamic_cast<TcdDXFPolyline*>(R12Model(C).back());
  ASSERT_NE(P, nullptr);
  EXPECT_EQ(P->CountChildEntities(), 3);
  EXPECT_TRUE(P->Closed());
}

TEST(DwgR12, TablesAndBlocks) {
  dwgw::TR12Writer W;
  std::vector<double> Dashes;
  for (int K = 0; K < 15; ++K) Dashes.push_back(K % 2 ? -0.5 : 1.0);
  W.LineTypes = {{"CONTINUOUS", {}, -1}, {"LONG", std::vector<double>(Dashes.begin(), Dashes.begin() + 12), 15}};
  W.Layers = {{"0", 7, 0, 0}, {"HIDDEN", -7, 1, 0}, {"RED", 1, 1, 0}};
  // Block names; the fourth, anonymous (flag 1), is "*U" at index 3.
  dwgw::Bytes D;
  dwgw::PutRD(D, 0);
  dwgw::PutRD(D, 0);
  W.BlockRecords = {dwgw::R12Record(12, 0, 0, 0, {}, D), R12Line(1), dwgw::R12Record(13, 0, 0, 0, {}, {}),
                    dwgw::R12Record(12, 0, 0, 0, {}, D), R12Line(2), R12Line(3)};  // no end record
  W.BlockNames = {{"A", 0, 0}, {"UNUSED1", 0, 99}, {"UNUSED2", 0, 99}, {"*U", 1, 3}};
  W.ZeroBlockEnd = true;
  dwgw::Bytes I;
  dwgw::PutRS(I, 3);
  dwgw::PutRD(I, 10);
  dwgw::PutRD(I, 20);
  W.Entities = {dwgw::R12Record(14, 0, 2, 0, {}, I)};
  TcdDWGConverter C;
  R12Load(C, W.Build());
  EXPECT_EQ(C.LoadNotes().Find(Dwg12NoteDamagedRecord), nullptr);
  EXPECT_EQ(C.LoadNotes().Find(Dwg12NoteShortTable), nullptr);
  TcdDXFLayer* Hidden = C.LayerByName("HIDDEN");
  ASSERT_NE(Hidden, nullptr);
  EXPECT_FALSE(Hidden->IsDisplayed());
  EXPECT_EQ(Hidden->Flags() & 1, 1);
  EXPECT_EQ(Hidden->GetColorCode(), TcdDXFLayer().GetColorCode());
  TcdDXFLayer* Red = C.LayerByName("RED");
  ASSERT_NE(Red, nullptr);
  EXPECT_TRUE(Red->IsDisplayed());
  EXPECT_EQ(Red->GetColorCode(), TcdDXFConverter::ColorFromIndex(1));
  TcdDXFLineType* Long = C.LineTypeByName("LONG");
  ASSERT_NE(Long, nullptr);
  EXPECT_EQ(Long->Lines().ElementCount(), 12);
  // Both blocks, the second one finished at the section's end.
  TcdDXFBlock* A = C.BlockByName("A");
  TcdDXFBlock* U = C.BlockByName("*U3");
  ASSERT_NE(A, nullptr);
  ASSERT_NE(U, nullptr);
  EXPECT_EQ(A->CountChildEntities(), 1);
  EXPECT_EQ(U->CountChildEntities(), 2);
  const auto Model = R12Model(C);
  ASSERT_EQ(Model.size(), 1u);
  auto* Insert = dynamic_cast<TcdDXFInsert*>(Model[0]);
  ASSERT_NE(Insert, nullptr);
  EXPECT_EQ(Insert->Block(), U);
}

TEST(DwgR12, OwnersTextsAndDamagedRecords) {
  dwgw::TR12Writer W;
  // A 300-byte text with a rotation after it: 256 bytes kept, the rotation
  // read where it is.
  const std::string Long(300, 'x');
  dwgw::Bytes T;
  dwgw::PutRD(T, 1);
  dwgw::PutRD(T, 2);
  dwgw::PutRD(T, 3);
  dwgw::PutText(T, Long);
  dwgw::PutRD(T, 3.14159265358979323846 / 2);
  W.Entities.push_back(dwgw::R12Record(7, 0, 0, 1, {}, T));
  // A vertex after a line, an attribute after a line: both dropped.
  dwgw::Bytes V;
  dwgw::PutRD(V, 1);
  dwgw::PutRD(V, 1);
  W.Entities.push_back(R12Line(0));
  W.Entities.push_back(dwgw::R12Record(20, 0, 0, 0, {}, V));
  dwgw::Bytes At;
  dwgw::PutRD(At, 0);
  dwgw::PutRD(At, 0);
  dwgw::PutRD(At, 1);
  dwgw::PutText(At, "value");
  dwgw::PutText(At, "TAG");
  dwgw::PutRC(At, 0);
  W.Entities.push_back(dwgw::R12Record(16, 0, 0, 0, {}, At));
  // A negative text length is empty.
  dwgw::Bytes N;
  dwgw::PutRD(N, 0);
  dwgw::PutRD(N, 0);
  dwgw::PutRD(N, 1);
  dwgw::PutText(N, "", -5);
  W.Entities.push_back(dwgw::R12Record(7, 0, 0, 0, {}, N));
  // A text whose length passes its record.
  dwgw::Bytes Bad;
  dwgw::PutRD(Bad, 0);
  dwgw::PutRD(Bad, 0);
  dwgw::PutRD(Bad, 1);
  dwgw::PutText(Bad, "abc", 200);
  W.Entities.push_back(dwgw::R12Record(7, 0, 0, 0, {}, Bad));
  W.Entities.push_back(R12Line(5));
  const dwgw::Bytes File = W.Build();
  size_t BadAt = W.EntityStart();
  for (size_t K = 0; K + 2 < W.Entities.size(); ++K) BadAt += W.Entities[K].size();
  TcdDWGConverter C;
  R12Load(C, File);
  const auto Model = R12Model(C);
  ASSERT_EQ(Model.size(), 4u);  // the long text, the line, the empty text, the last line
  auto* Text = dynamic_cast<TcdDXFText*>(Model[0]);
  ASSERT_NE(Text, nullptr);
  EXPECT_EQ(Text->TextString(), std::string(256, 'x'));
  EXPECT_NEAR(Text->Rotation, 90.0, 1e-4);
  EXPECT_EQ(static_cast<TcdDXFText*>(Model[2])->TextString(), "");
  auto* Last = dynamic_cast<TcdDXFLine*>(Model[3]);
  ASSERT_NE(Last, nullptr);
  EXPECT_EQ(Last->Point().x, 5);
  const TcdLoadNote* Note = C.LoadNotes().Find(Dwg12NoteDamagedRecord);
  ASSERT_NE(Note, nullptr);
  EXPECT_EQ(Note->Count, 1);
  EXPECT_EQ(Note->FirstPlace, static_cast<Integer>(BadAt));
}

TEST(DwgR12, OlderVersionsAndDamagedTables) {
  // AC1003: lines always 2-D; colours at layer offset 33.
  for (const char* Tag : {"AC1003", "AC1006"}) {
    SCOPED_TRACE(Tag);
    dwgw::TR12Writer W(Tag);
    W.Layers = {{"0", 7, 0, 0}, {"BLUE", 5, 0, 0}};
    dwgw::Bytes D;
    for (double V : {1.0, 2.0, 3.0, 4.0}) dwgw::PutRD(D, V);
    W.Entities = {dwgw::R12Record(1, 0, 1, 0, {}, D)};
    TcdDWGConverter C;
    R12Load(C, W.Build());
    const auto Model = R12Model(C);
    ASSERT_EQ(Model.size(), 1u);
    auto* L = dynamic_cast<TcdDXFLine*>(Model[0]);
    ASSERT_NE(L, nullptr);
    EXPECT_EQ(L->Point1(), (TCADPoint3D{3, 4, 0}));
    EXPECT_EQ(C.LayerByName("BLUE")->GetColorCode(), TcdDXFConverter::ColorFromIndex(5));
  }
  // A table stating more records than the file holds reads those it holds.
  dwgw::TR12Writer W;
  W.Entities = {R12Line(1)};
  dwgw::Bytes File = W.Build();
  File[0x36 + 2] = 0xFF;
  File[0x36 + 3] = 0xFF;
  File[0x36 + 4] = 0xFF;
  TcdDWGConverter C;
  R12Load(C, File);
  EXPECT_NE(C.LoadNotes().Find(Dwg12NoteShortTable), nullptr);
  // Cut anywhere: never a crash.
  const dwgw::Bytes Sample = dwgw::R12SampleFile();
  for (size_t Cut = 0; Cut < Sample.size(); Cut += 37) {
    TcdDWGConverter E;
    try {
      R12Load(E, dwgw::Bytes(Sample.begin(), Sample.begin() + static_cast<std::ptrdiff_t>(Cut)));
    } catch (const Exception&) {
    }
  }
}

TEST(DwgR12, AttributesPolylinesAndTheActiveView) {
  dwgw::TR12Writer W;
  W.ViewDirection[0] = 1;
  dwgw::Bytes D;
  dwgw::PutRD(D, 0);
  dwgw::PutRD(D, 0);
  W.BlockRecords = {dwgw::R12Record(12, 0, 0, 0, {}, D), R12Line(1), dwgw::R12Record(13, 0, 0, 0, {}, {})};
  W.BlockNames = {{"B", 0, 0}};
  dwgw::Bytes I;
  dwgw::PutRS(I, 0);
  dwgw::PutRD(I, 5);
  dwgw::PutRD(I, 5);
  dwgw::Bytes At;
  dwgw::PutRD(At, 5);
  dwgw::PutRD(At, 5);
  dwgw::PutRD(At, 1);
  dwgw::PutText(At, "42");
  dwgw::PutText(At, "DEPTH");
  dwgw::PutRC(At, 0);
  dwgw::Bytes V;
  dwgw::PutRD(V, 1);
  dwgw::PutRD(V, 2);
  // An insert with its attribute; a polyline of two vertices without its
  // end of sequence, finished by the section's end.
  W.Entities = {dwgw::R12Record(14, 0, 0, 0, {}, I), dwgw::R12Record(16, 0, 0, 0, {}, At),
                dwgw::R12Record(19, 0, 0, 0, {}, {}), dwgw::R12Record(20, 0, 0, 0, {}, V),
                dwgw::R12Record(20, 0, 0, 0, {}, V)};
  TcdDWGConverter C;
  R12Load(C, W.Build());
  EXPECT_TRUE(C.NonPlanView);
  const auto Model = R12Model(C);
  ASSERT_EQ(Model.size(), 2u);
  auto* Insert = dynamic_cast<TcdDXFInsert*>(Model[0]);
  ASSERT_NE(Insert, nullptr);
  EXPECT_EQ(Insert->Block(), C.BlockByName("B"));
  ASSERT_EQ(Insert->CountChildEntities(), 1);
  auto* Attribute = dynamic_cast<TcdDXFAttrib*>(Insert->ChildEntityAt(0));
  ASSERT_NE(Attribute, nullptr);
  EXPECT_EQ(Attribute->Tag(), "DEPTH");
  EXPECT_EQ(Attribute->TextString(), "42");
  auto* P = dynamic_cast<TcdDXFPolyline*>(Model[1]);
  ASSERT_NE(P, nullptr);
  EXPECT_EQ(P->CountChildEntities(), 2);
}

// A block that inserts itself ahead of its other entities (a damaged or
// hostile file): the block keeps them all, the insert is cut and noted, and
// the drawing is walked without end.
TEST(DwgR12, BlockInsertingItselfKeepsItsEntitiesAndIsNoted) {
  dwgw::TR12Writer W;
  dwgw::Bytes D;
  dwgw::PutRD(D, 0);
  dwgw::PutRD(D, 0);
  auto Insert = [] {
    dwgw::Bytes I;
    dwgw::PutRS(I, 0);
    dwgw::PutRD(I, 1);
    dwgw::PutRD(I, 1);
    return dwgw::R12Record(14, 0, 0, 0, {}, I);
  };
  W.BlockNames = {{"SELF", 0, 0}};
  W.BlockRecords = {dwgw::R12Record(12, 0, 0, 0, {}, D), Insert(), R12Line(1), R12Line(2),
                    dwgw::R12Record(13, 0, 0, 0, {}, {})};
  W.Entities = {Insert()};
  TcdDWGConverter C;
  R12Load(C, W.Build());
  EXPECT_EQ(C.LoadNotes().Find(Dwg12NoteDamagedRecord), nullptr);
  const TcdLoadNote* Note = C.LoadNotes().Find(CADNoteBlockCycle);
  ASSERT_NE(Note, nullptr);
  EXPECT_EQ(Note->Count, 1);
  TcdDXFBlock* B = C.BlockByName("SELF");
  ASSERT_NE(B, nullptr);
  ASSERT_EQ(B->CountChildEntities(), 3);
  auto* Inner = dynamic_cast<TcdDXFInsert*>(B->ChildEntityAt(0));
  ASSERT_NE(Inner, nullptr);
  EXPECT_EQ(Inner->Block(), B);
  EXPECT_FALSE(Inner->Placed());
  const auto Model = R12Model(C);
  ASSERT_EQ(Model.size(), 1u);
  auto* Outer = dynamic_cast<TcdDXFInsert*>(Model[0]);
  ASSERT_NE(Outer, nullptr);
  EXPECT_TRUE(Outer->Placed());
  TCADDrawParams P;
  P.Matrix = IdentityMatrix4x3();
  Integer Visits = 0;
  C.IterateEntities(&P, [&](TcdDXFEntity*) { return ++Visits < 1000; }, nullptr);
  EXPECT_EQ(Visits, 4);  // the outer insert, the cut inner one, the two lines
}

namespace {

dwgw::Bytes R12Insert(int16_t Index, double X, double Y) {
  dwgw::Bytes I;
  dwgw::PutRS(I, Index);
  dwgw::PutRD(I, X);
  dwgw::PutRD(I, Y);
  return dwgw::R12Record(14, 0, 0, 0, {}, I);
}

dwgw::Bytes R12BlockBegin() {
  dwgw::Bytes D;
  dwgw::PutRD(D, 0);
  dwgw::PutRD(D, 0);
  return dwgw::R12Record(12, 0, 0, 0, {}, D);
}

// The box of the model space's entities.
TCADBox3D R12ModelBox(TcdDXFConverter& C) {
  TCADBox3D Box;
  InitEmptyBox(Box);
  TcdDXFBlock* Model = C.LayoutAt(0)->Block();
  for (Integer K = 0; K < Model->CountChildEntities(); ++K) {
    TCADBox3D B;
    Model->ChildEntityAt(K)->GetEntityBox(B);
    UnionBox(Box, B);
  }
  return Box;
}

}  // namespace

// A block that refers to a block the section holds further on: the
// reference draws it, as the same drawing in DXF does; two blocks that
// refer to each other are cut where the DXF reader cuts them, and noted.
TEST(DwgR12, ReferencesToLaterBlocksDrawThemAndCyclesAreNoted) {
  for (const bool Cycle : {false, true}) {
    SCOPED_TRACE(Cycle ? "cycle" : "chain");
    dwgw::TR12Writer W;
    // OUTER (first) holds a line and a reference to INNER at (10, 0);
    // INNER holds a line, and in the cycle a reference back to OUTER.
    W.BlockNames = {{"OUTER", 0, 0}, {"INNER", 0, 4}};
    W.BlockRecords = {R12BlockBegin(), R12Line(0), R12Insert(1, 10, 0), dwgw::R12Record(13, 0, 0, 0, {}, {}),
                      R12BlockBegin(), R12Line(2)};
    if (Cycle) W.BlockRecords.push_back(R12Insert(0, 0, 20));
    W.BlockRecords.push_back(dwgw::R12Record(13, 0, 0, 0, {}, {}));
    W.Entities = {R12Insert(0, 0, 0)};
    TcdDWGConverter C;
    R12Load(C, W.Build());
    TCADBox3D Box = R12ModelBox(C);
    // The DXF form of the drawing.
    std::string Dxf = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nOUTER\n70\n0\n10\n0\n20\n0\n";
    Dxf += "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n0\nINSERT\n8\n0\n2\nINNER\n10\n10\n20\n0\n";
    Dxf += "0\nENDBLK\n0\nBLOCK\n2\nINNER\n70\n0\n10\n0\n20\n0\n";
    Dxf += "0\nLINE\n8\n0\n10\n2\n20\n0\n30\n0\n11\n3\n21\n1\n31\n0\n";
    if (Cycle) Dxf += "0\nINSERT\n8\n0\n2\nOUTER\n10\n0\n20\n20\n";
    Dxf += "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nOUTER\n10\n0\n20\n0\n";
    Dxf += "0\nENDSEC\n0\nEOF\n";
    TcdDXFConverter D;
    LoadDxfText(D, Dxf);
    TCADBox3D Expected = R12ModelBox(D);
    EXPECT_DOUBLE_EQ(Box.x1, Expected.x1);
    EXPECT_DOUBLE_EQ(Box.x2, Expected.x2);
    EXPECT_DOUBLE_EQ(Box.y1, Expected.y1);
    EXPECT_DOUBLE_EQ(Box.y2, Expected.y2);
    if (!Cycle) {
      EXPECT_DOUBLE_EQ(Box.x2, 13);  // INNER's line through the reference
    }
    const TcdLoadNote* Note = C.LoadNotes().Find(CADNoteBlockCycle);
    const TcdLoadNote* DxfNote = D.LoadNotes().Find(CADNoteBlockCycle);
    ASSERT_EQ(Note != nullptr, Cycle);
    ASSERT_EQ(DxfNote != nullptr, Cycle);
    if (Cycle) {
      EXPECT_EQ(Note->Count, DxfNote->Count);
    }
    EXPECT_EQ(C.LoadNotes().Find(CADNoteMissingBlock), nullptr);
    TcdDXFBlock* Outer = C.BlockByName("OUTER");
    ASSERT_NE(Outer, nullptr);
    auto* ToInner = dynamic_cast<TcdDXFInsert*>(Outer->ChildEntityAt(1));
    ASSERT_NE(ToInner, nullptr);
    EXPECT_EQ(ToInner->Block(), C.BlockByName("INNER"));
    EXPECT_EQ(ToInner->Placed(), !Cycle);
    // The drawing is walked without end.
    TCADDrawParams P;
    P.Matrix = IdentityMatrix4x3();
    Integer Visits = 0;
    C.IterateEntities(&P, [&](TcdDXFEntity*) { return ++Visits < 1000; }, nullptr);
    EXPECT_LT(Visits, 20);
  }
  // A reference to a block no record holds is noted once the drawing is
  // read, as in DXF.
  dwgw::TR12Writer W;
  W.BlockNames = {{"A", 0, 0}, {"GONE", 0, 99}};
  W.BlockRecords = {R12BlockBegin(), R12Insert(1, 0, 0), R12Line(0), dwgw::R12Record(13, 0, 0, 0, {}, {})};
  W.Entities = {R12Insert(0, 0, 0)};
  TcdDWGConverter C;
  R12Load(C, W.Build());
  R12ModelBox(C);
  const TcdLoadNote* Missing = C.LoadNotes().Find(CADNoteMissingBlock);
  ASSERT_NE(Missing, nullptr);
  EXPECT_EQ(Missing->FirstName, "GONE");
  EXPECT_DOUBLE_EQ(R12ModelBox(C).x2, 1);
}

// Coordinates that are no finite numbers (NaN, infinities, in a point or in
// the record's elevation): the entity is left out with the DXF reader's
// note; what follows it is read.
TEST(DwgR12, EntitiesWithCoordinatesThatAreNotNumbersAreLeftOut) {
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  const double Inf = std::numeric_limits<double>::infinity();
  dwgw::TR12Writer W;
  dwgw::Bytes L;
  for (double V : {0.0, NaN, 0.0, 1.0, 1.0, 0.0}) dwgw::PutRD(L, V);
  W.Entities.push_back(dwgw::R12Record(1, 0, 0, 0, {}, L));
  dwgw::Bytes Circle;
  dwgw::PutRD(Circle, 1);
  dwgw::PutRD(Circle, -Inf);
  dwgw::PutRD(Circle, 2);
  W.Entities.push_back(dwgw::R12Record(3, 0, 0, 0, {}, Circle));
  dwgw::Bytes Elevation;
  dwgw::PutRD(Elevation, Inf);
  Circle.clear();
  dwgw::PutRD(Circle, 1);
  dwgw::PutRD(Circle, 1);
  dwgw::PutRD(Circle, 2);
  W.Entities.push_back(dwgw::R12Record(3, 4, 0, 0, Elevation, Circle));
  // An insert placed at NaN with its attribute: both go.
  dwgw::Bytes At;
  dwgw::PutRD(At, 0);
  dwgw::PutRD(At, 0);
  dwgw::PutRD(At, 1);
  dwgw::PutText(At, "42");
  dwgw::PutText(At, "DEPTH");
  dwgw::PutRC(At, 0);
  W.Entities.push_back(R12Insert(-1, NaN, 0));
  W.Entities.push_back(dwgw::R12Record(16, 0, 0, 0, {}, At));
  W.Entities.push_back(R12Line(5));
  const dwgw::Bytes File = W.Build();
  TcdDWGConverter C;
  R12Load(C, File);
  const auto Model = R12Model(C);
  ASSERT_EQ(Model.size(), 1u);
  auto* Last = dynamic_cast<TcdDXFLine*>(Model[0]);
  ASSERT_NE(Last, nullptr);
  EXPECT_EQ(Last->Point().x, 5);
  const TcdLoadNote* Note = C.LoadNotes().Find(DxfNoteNonFiniteCoordinate);
  ASSERT_NE(Note, nullptr);
  EXPECT_EQ(Note->Count, 4);
  EXPECT_EQ(Note->FirstName, "LINE");
  EXPECT_EQ(Note->FirstPlace, static_cast<Integer>(W.EntityStart()));
  EXPECT_EQ(C.LoadNotes().Find(Dwg12NoteDamagedRecord), nullptr);
}
