// Each handled entity kind read with its groups into the model.
#include "cad/io/DXF.h"
#include "cad/model/annotations/DXFAnnotations.h"
#include "cad/model/database/DXFViewport.h"
#include "cad/model/entities/DXFCurves.h"
#include "cad/model/raster/DXFImages.h"
#include "cad/model/special/DXFACIS.h"
#include "cad/model/special/DXFSpecial.h"
#include "cad/model/text/DXFText.h"
#include "tests/cad/io/DxfGroupWriter.h"
#include "tests/support/PeakMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// One entity kind to be read: Write puts out its groups, beginning with group 0, and Check
// receives the entity the reader made of them. Name labels failures.
struct TCase {
  const char* Name;
  std::function<void(TDxfGroups&)> Write;
  std::function<void(TcdDXFEntity*)> Check;
};

// A wrong class is recorded as a failure and gives null, but does not stop the caller. A derived
// class passes, which is how an ATTDEF can be checked as a TcdDXFText and an LWPOLYLINE as a
// TcdDXFPolyline.
template <class T>
T* As(TcdDXFEntity* E) {
  auto* R = dynamic_cast<T*>(E);
  EXPECT_NE(R, nullptr);
  return R;
}

// The cases give few groups on purpose; what is left out has to keep its default. Several also
// state absurd counts, such as 99999999 knots, to show that the reader goes by the data that
// follows.
const TCase Cases[] = {
    {"LINE",
     [](TDxfGroups& W) { W.G(0, "LINE").G(10, "1").G(20, "2").G(30, "3").G(11, "4").G(39, "0.5").G(6, "BYLAYER"); },
     [](TcdDXFEntity* E) {
       // The tens digit of a point group picks the axis and the last digit the point: 30 is the z
       // of the first point, 11 the x of the second.
       auto* L = As<TcdDXFLine>(E);
       EXPECT_DOUBLE_EQ(L->Point().z, 3);
       EXPECT_DOUBLE_EQ(L->Point1().x, 4);
       EXPECT_FLOAT_EQ(L->Thickness(), 0.5f);
     }},
    {"3DLINE", [](TDxfGroups& W) { W.G(0, "3DLINE").G(11, "7"); },
     [](TcdDXFEntity* E) { EXPECT_DOUBLE_EQ(As<TcdDXFLine>(E)->Point1().x, 7); }},
    {"SOLID", [](TDxfGroups& W) { W.G(0, "SOLID").G(12, "5").G(23, "6"); },
     [](TcdDXFEntity* E) {
       // By the same scheme 12 is the x of the third corner and 23 the y of the fourth, which the
       // model counts from zero as Point2 and Point3.
       auto* S = As<TcdDXFSolid>(E);
       EXPECT_DOUBLE_EQ(S->Point2().x, 5);
       EXPECT_DOUBLE_EQ(S->Point3().y, 6);
     }},
    {"3DFACE", [](TDxfGroups& W) { W.G(0, "3DFACE").G(70, "5"); },
     [](TcdDXFEntity* E) { EXPECT_EQ(As<TcdDXF3dFace>(E)->InvisibleEdges, 5); }},
    {"POINT", [](TDxfGroups& W) { W.G(0, "POINT").G(10, "8").G(39, "2"); },
     [](TcdDXFEntity* E) {
       auto* P = As<TcdDXFPoint>(E);
       EXPECT_DOUBLE_EQ(P->BasePoint().x, 8);
       EXPECT_FLOAT_EQ(P->Thickness(), 2);
     }},
    {"CIRCLE", [](TDxfGroups& W) { W.G(0, "CIRCLE").G(10, "1").G(40, "2.5"); },
     [](TcdDXFEntity* E) {
       auto* C = As<TcdDXFCircle>(E);
       EXPECT_DOUBLE_EQ(C->Radius(), 2.5);
       EXPECT_FLOAT_EQ(C->DefaultStartWidth(), 2.5f);  // circles take the polyline step too
     }},
    {"ARC", [](TDxfGroups& W) { W.G(0, "ARC").G(40, "1").G(50, "30").G(51, "120"); },
     [](TcdDXFEntity* E) {
       auto* A = As<TcdDXFArc>(E);
       EXPECT_DOUBLE_EQ(A->StartAngle(), 30);
       EXPECT_DOUBLE_EQ(A->EndAngle(), 120);
     }},
    {"ELLIPSE",
     [](TDxfGroups& W) { W.G(0, "ELLIPSE").G(11, "4").G(40, "0.5").G(41, "0").G(42, "6.283185307179586"); },
     [](TcdDXFEntity* E) {
       // The file gives the end parameter in radians and the model keeps degrees, so 2 pi arrives
       // as 360 with a rounding error; hence the comparison with a tolerance.
       auto* El = As<TcdDXFEllipse>(E);
       EXPECT_DOUBLE_EQ(El->Ratio(), 0.5);
       EXPECT_DOUBLE_EQ(El->MajorAxisEnd().x, 4);
       EXPECT_NEAR(El->EndAngle(), 360, 1e-9);
     }},
    {"LWPOLYLINE",
     [](TDxfGroups& W) {
       // Group 90 claims 999999999 vertices, but four are read, one per group 10. Group 38 is the
       // elevation that becomes the z of the vertices, and bit 1 of group 70 closes the line.
       W.G(0, "LWPOLYLINE").G(90, "999999999").G(38, "7").G(70, "1");
       W.G(10, "0").G(20, "0").G(10, "1").G(20, "0").G(42, "0.5").G(10, "1").G(20, "1").G(10, "0").G(20, "1");
     },
     [](TcdDXFEntity* E) {
       auto* P = As<TcdDXFPolyline>(E);
       ASSERT_EQ(P->VertexCount(), 4);
       EXPECT_TRUE(P->IsClosed());
       // Group 42 comes after the second group 10 and so belongs to vertex 1. Vertex 2 has to
       // start again at 0 rather than inherit 0.5.
       EXPECT_DOUBLE_EQ(P->VertexAt(1)->Bulge(), 0.5);
       EXPECT_DOUBLE_EQ(P->VertexAt(2)->Bulge(), 0);
       EXPECT_DOUBLE_EQ(P->VertexAt(3)->Point().z, 7);
     }},
    {"POLYLINE",
     [](TDxfGroups& W) {
       W.G(0, "POLYLINE").G(66, "1").G(70, "16").G(71, "3").G(72, "4").G(73, "5");
       W.G(0, "VERTEX").G(10, "1").G(42, "0.25").G(0, "VERTEX").G(10, "2").G(0, "SEQEND");
     },
     [](TcdDXFEntity* E) {
       auto* P = As<TcdDXFPolyline>(E);
       // Group 73 overrides the 3 of group 71, while N keeps the 4 of group 72 because no group 74
       // follows.
       EXPECT_EQ(P->MeshM(), 5);
       EXPECT_EQ(P->MeshN(), 4);
       // The VERTEX records become children of the polyline, and SEQEND ends the run without being
       // counted as a vertex.
       ASSERT_EQ(P->VertexCount(), 2);
       EXPECT_DOUBLE_EQ(P->VertexAt(0)->Bulge(), 0.25);
     }},
    {"SPLINE",
     [](TDxfGroups& W) {
       // Group 72 overstates the knots; the six values of group 40 are what counts, matching 3
       // control points + degree 2 + 1.
       W.G(0, "SPLINE").G(70, "4").G(71, "2").G(72, "99999999").G(73, "3");
       W.G(40, "0").G(40, "0").G(40, "0").G(40, "1").G(40, "1").G(40, "1");
       W.G(10, "0").G(20, "0").G(41, "1").G(10, "1").G(20, "1").G(41, "0.5").G(10, "2").G(20, "0").G(41, "1");
     },
     [](TcdDXFEntity* E) {
       auto* S = As<TcdDXFSpline>(E);
       EXPECT_EQ(S->Degree(), 2);
       EXPECT_EQ(S->ControlCount(), 3);
       EXPECT_EQ(S->Knots.size(), 6u);
       // A weight in group 41 goes with the point before it, so the order of the three weights is
       // that of the points.
       EXPECT_EQ(S->Weights, (std::vector<Double>{1, 0.5, 1}));
     }},
    {"LEADER",
     [](TDxfGroups& W) {
       W.G(0, "LEADER").G(71, "0").G(72, "1").G(10, "0").G(20, "0").G(10, "5").G(20, "5");
       W.G(1070, "40").G(1040, "-2");
     },
     [](TcdDXFEntity* E) {
       auto* L = As<TcdDXFLeader>(E);
       EXPECT_EQ(L->ArrowHeadOn, 0);
       EXPECT_EQ(L->IsSpline, 1);
       EXPECT_EQ(L->ControlCount(), 2);
       // In the extended data the number in group 1070 tells what the next 1040 holds: 40
       // announces the dimension scale. Its sign is dropped, so -2 is read as 2.
       EXPECT_FLOAT_EQ(L->DimScale, 2);
       EXPECT_EQ(L->Degree(), 3);  // group 71 is the arrow flag
     }},
    {"INSERT", [](TDxfGroups& W) { W.G(0, "INSERT").G(2, "NOWHERE").G(41, "2").G(50, "45"); },
     [](TcdDXFEntity* E) {
       auto* I = As<TcdDXFInsert>(E);
       EXPECT_DOUBLE_EQ(I->Scale().x, 2);
       // Only the x scale is given, so y has to stay at 1 rather than follow x or fall to 0.
       EXPECT_DOUBLE_EQ(I->Scale().y, 1);
       EXPECT_FLOAT_EQ(I->Rotation(), 45);
       // No block called NOWHERE exists; the reference is still kept, together with the name it
       // asked for.
       EXPECT_EQ(I->PendingBlockName(), "NOWHERE");
     }},
    {"DIMENSION",
     [](TDxfGroups& W) {
       W.G(0, "DIMENSION").G(1, "<>m").G(3, "ISO ").G(10, "1").G(13, "2").G(14, "3").G(70, "1").G(54, "30");
       W.G(1070, "41").G(1040, "-2.5");
     },
     [](TcdDXFEntity* E) {
       auto* D = As<TcdDXFDimension>(E);
       EXPECT_DOUBLE_EQ(D->DefPoint().x, 1);
       EXPECT_DOUBLE_EQ(D->LinDefPoint2().x, 3);
       EXPECT_EQ(D->TextOverride(), "<>m");
       // The blank at the end of "ISO " is trimmed from the style name.
       EXPECT_EQ(D->Style()->Name(), "ISO");
       // The pair 1070/1040 overrides a value for this dimension alone, which gives it a style of
       // its own beside the named one. As with the leader's scale, the sign is dropped. The check
       // has to stop here on null, since the next line reads through the pointer.
       ASSERT_NE(D->OwnStyle(), nullptr);
       EXPECT_DOUBLE_EQ(D->OwnStyle()->ArrowSize, 2.5);
       EXPECT_DOUBLE_EQ(D->Scale().x, 1);
     }},
    {"TEXT", [](TDxfGroups& W) { W.G(0, "TEXT").G(1, "Hello").G(40, "3").G(50, "90").G(72, "1"); },
     [](TcdDXFEntity* E) {
       auto* T = As<TcdDXFText>(E);
       EXPECT_EQ(T->TextString(), "Hello");
       EXPECT_DOUBLE_EQ(T->Height(), 3);
       EXPECT_EQ(T->HAlign, 1);
       // Group 72 sets the alignment, but without a group 11 there is no alignment point, and the
       // text has to report that.
       EXPECT_FALSE(T->Point1Set());
     }},
    {"ATTDEF", [](TDxfGroups& W) { W.G(0, "ATTDEF").G(1, "v").G(2, "TAG").G(70, "1").G(74, "2"); },
     [](TcdDXFEntity* E) {
       auto* A = As<TcdDXFAttdef>(E);
       EXPECT_EQ(A->Tag(), "TAG");
       EXPECT_EQ(A->Flags, 1);
       // Attribute definitions take the vertical alignment from group 74.
       EXPECT_EQ(A->VAlign, 2);
     }},
    {"MTEXT", [](TDxfGroups& W) { W.G(0, "MTEXT").G(3, "first ").G(3, "second ").G(1, "last").G(71, "5"); },
     [](TcdDXFEntity* E) {
       auto* M = As<TcdDXFMText>(E);
       // Long text comes in pieces of group 3 with the remainder in group 1. They are joined in
       // file order, and the blanks at the ends of the pieces have to survive.
       EXPECT_EQ(M->Text, "first second last");
       EXPECT_EQ(M->Attachment(), 5);
     }},
    {"VIEWPORT",
     [](TDxfGroups& W) {
       W.G(0, "VIEWPORT").G(40, "100").G(1001, "ACAD").G(1010, "1").G(1020, "2").G(1030, "3");
       W.G(1010, "0").G(1020, "0").G(1030, "1").G(1040, "15").G(1040, "50").G(1040, "7").G(1040, "8");
     },
     [](TcdDXFEntity* E) {
       // The extended data is told apart by order alone: the first point is the target and the
       // second the direction, and the four 1040 values are twist, height, centre x and centre y.
       // Swapping two of them in Write would change what they mean.
       auto* V = As<TcdDXFViewport>(E);
       EXPECT_FLOAT_EQ(V->Width, 100);
       EXPECT_DOUBLE_EQ(V->ViewTarget.z, 3);
       EXPECT_DOUBLE_EQ(V->ViewDirection.z, 1);
       EXPECT_FLOAT_EQ(V->TwistAngle, 15);
       EXPECT_FLOAT_EQ(V->ViewHeight, 50);
       EXPECT_DOUBLE_EQ(V->ViewCenter.y, 8);
     }},
    {"IMAGE", [](TDxfGroups& W) { W.G(0, "IMAGE").G(11, "1").G(340, "2A"); },
     [](TcdDXFEntity* E) { EXPECT_EQ(As<TcdDXFImageEnt>(E)->ImageDefHandle, 0x2A); }},
    {"REGION", [](TDxfGroups& W) { W.G(0, "REGION").G(5, "3C").G(1, "ab").G(3, "cd"); },
     [](TcdDXFEntity* E) {
       auto* R = As<TcdDXFRegion>(E);
       // Handles are hexadecimal in the file, so "3C" is 60.
       EXPECT_EQ(R->GetEntityHandle(), 0x3C);
       // Groups 1 and 3 are joined in file order, and Data holds the text as the file stores it.
       EXPECT_EQ(R->Data, "abcd");
     }},
    {"ACAD_TABLE", [](TDxfGroups& W) { W.G(0, "ACAD_TABLE").G(2, "*T1").G(10, "4"); },
     [](TcdDXFEntity* E) { EXPECT_EQ(As<TcdDXFAcadTable>(E)->BlockName, "*T1"); }},
    {"ACAD_PROXY_ENTITY", [](TDxfGroups& W) { W.G(0, "ACAD_PROXY_ENTITY").G(92, "99999999").G(310, "0A0B0"); },
     [](TcdDXFEntity* E) { As<TcdDXFProxy>(E); }},
};

// Each case is loaded as a drawing of its own, so a failure in one kind leaves the others
// readable. The proxy case checks its class alone: it states 99999999 bytes, brings five hex
// digits, and has to load all the same.
TEST(DxfEntities, EachKindTakesItsGroups) {
  for (const TCase& Case : Cases) {
    TDxfGroups W;
    W.BeginEntities();
    Case.Write(W);
    W.EndSection().Eof();
    TcdDXFConverter C;
    LoadDxfText(C, W.Text());
    TcdDXFBlock* Block = C.ModelLayout()->Block();
    // Exactly one child means that the entity was not skipped and that its vertices or end record
    // did not land in the model beside it.
    ASSERT_EQ(Block->CountChildEntities(), 1) << Case.Name;
    SCOPED_TRACE(Case.Name);
    Case.Check(Block->ChildEntityAt(0));
  }
}

// A point given by its x and y alone lies at z = 0: a text's or an
// attribute's alignment point (whose z stayed the "unset" marker, the
// finding's drawing box reading z = -93823560581120), a multi-line text's
// direction, a spline's control and fit points (whose z was the point's
// before), a header point (whose z was the variable's before).
TEST(DxfEntities, APointWithoutItsZLiesAtZeroZ) {
  {
    TcdDXFConverter C;
    LoadDxfFile(C, SURVEY_TEST_DATA "/cad/text_alignment_point_without_z.dxf");
    auto* T = As<TcdDXFText>(C.ModelLayout()->Block()->ChildEntityAt(0));
    ASSERT_NE(T, nullptr);
    EXPECT_DOUBLE_EQ(T->Point1().x, 50);
    EXPECT_DOUBLE_EQ(T->Point1().z, 0);
    TCADBox3D Box;
    // The box is checked as well as the point, because a wrong z in the alignment point would
    // spread into the extents.
    T->GetEntityBox(Box);
    EXPECT_DOUBLE_EQ(Box.z1, 0);
    EXPECT_DOUBLE_EQ(Box.z2, 0);
  }
  // These cases give groups 11 and 21 without 31, or a second point without its z.
  const TCase ZCases[] = {
      {"TEXT", [](TDxfGroups& W) { W.G(0, "TEXT").G(1, "a").G(40, "3").G(11, "5").G(21, "6").G(72, "2"); },
       [](TcdDXFEntity* E) {
         auto* T = As<TcdDXFText>(E);
         EXPECT_DOUBLE_EQ(T->Point1().y, 6);
         EXPECT_DOUBLE_EQ(T->Point1().z, 0);
       }},
      {"ATTDEF",
       [](TDxfGroups& W) { W.G(0, "ATTDEF").G(1, "a").G(2, "T").G(40, "3").G(11, "5").G(21, "6").G(72, "2"); },
       [](TcdDXFEntity* E) { EXPECT_DOUBLE_EQ(As<TcdDXFText>(E)->Point1().z, 0); }},
      // The direction along y turns the text by 90 degrees in the xy plane.
      {"MTEXT", [](TDxfGroups& W) { W.G(0, "MTEXT").G(1, "a").G(40, "3").G(11, "0").G(21, "1"); },
       [](TcdDXFEntity* E) {
         auto* M = As<TcdDXFMText>(E);
         EXPECT_FLOAT_EQ(M->Rotation(), 90);
         // The text has to stay in the xy plane, so its normal is still the z axis. A stray z in
         // the direction would tilt it.
         TCADPoint3D Extrusion;
         M->GetExtrusionDir(Extrusion);
         EXPECT_DOUBLE_EQ(Extrusion.z, 1);
       }},
      {"SPLINE",
       [](TDxfGroups& W) {
         // The first control point has z = 5 and the first fit point z = 7, while the second of
         // each has none. A z carried over from the point before would show up as 5 or 7 instead
         // of 0.
         W.G(0, "SPLINE").G(71, "1").G(10, "0").G(20, "0").G(30, "5").G(10, "1").G(20, "1");
         W.G(11, "0").G(21, "0").G(31, "7").G(11, "2").G(21, "2");
       },
       [](TcdDXFEntity* E) {
         auto* S = As<TcdDXFSpline>(E);
         // The size is asserted before indexing. Inside a lambda this leaves the lambda alone, and
         // the loop goes on with the next case.
         ASSERT_EQ(S->ControlPoints.size(), 2u);
         EXPECT_DOUBLE_EQ(S->ControlPoints[0].z, 5);
         EXPECT_DOUBLE_EQ(S->ControlPoints[1].z, 0);
         ASSERT_EQ(S->FitPoints.size(), 2u);
         EXPECT_DOUBLE_EQ(S->FitPoints[1].z, 0);
       }},
  };
  for (const TCase& Case : ZCases) {
    SCOPED_TRACE(Case.Name);
    TDxfGroups W;
    W.BeginEntities();
    Case.Write(W);
    W.EndSection().Eof();
    TcdDXFConverter C;
    LoadDxfText(C, W.Text());
    ASSERT_EQ(C.ModelLayout()->Block()->CountChildEntities(), 1);
    Case.Check(C.ModelLayout()->Block()->ChildEntityAt(0));
  }
  TDxfGroups W;
  // The first variable leaves a z of 3 behind, and the second gives x and y only; its z has to be
  // 0 and not that 3.
  W.G(0, "SECTION").G(2, "HEADER").G(9, "$UCSORG").G(10, "1").G(20, "2").G(30, "3");
  W.G(9, "$UCSXDIR").G(10, "0").G(20, "1").EndSection().Eof();
  TcdDXFConverter C;
  LoadDxfText(C, W.Text());
  EXPECT_DOUBLE_EQ(C.Header().UCSORG.z, 3);
  EXPECT_DOUBLE_EQ(C.Header().UCSXDIR.y, 1);
  EXPECT_DOUBLE_EQ(C.Header().UCSXDIR.z, 0);
}

// Modeller text as drawings store it: one group 1 per record, every
// character but the blanks XOR 0x5F, the record's end too.
void AcisGroups(TDxfGroups& W, const std::vector<std::string>& Records) {
  for (const std::string& R : Records) {
    std::string Line;
    // XOR with the same value undoes itself, so the reader decodes with the same step. The record
    // "1 #" becomes "n |" and its line end becomes "U". In turn, a capital U in a record would
    // become a real line break and split the group, so the records must not contain one.
    for (char C : R) Line += C == ' ' ? C : static_cast<char>(C ^ 0x5F);
    W.G(1, Line + static_cast<char>('\n' ^ 0x5F));
  }
}

// Solids, regions and bodies whose modeller text holds nothing to draw
// (a placeholder of the header alone, no text at all) are counted in a load
// note; one whose edges are drawn is not.
TEST(DxfEntities, SolidsWithoutReadableGeometryAreNoted) {
  const std::vector<std::string> Header = {"400 0 1 0 #", "8 survey 14 ACIS 7.0 NT 24 Mon Dec 14 10:00:00 2026 #",
                                           "1 9.9999999999999995e-07 1e-10 #"};
  std::vector<std::string> Placeholder = Header;
  Placeholder.push_back("End-of-ACIS-data #");
  // One loop of one straight edge from (0, 0) to (4, 3).
  const std::vector<std::string> Edge = {
      "400 0 1 0 #",
      "body $-1 -1 $-1 $-1 $2 $-1 $-1 #",
      "lump $-1 -1 $-1 $-1 $3 $1 #",
      "shell $-1 -1 $-1 $-1 $-1 $4 $2 #",
      "face $-1 -1 $-1 $-1 $5 $3 $-1 forward single #",
      "loop $-1 -1 $-1 $-1 $6 $4 #",
      "coedge $-1 -1 $-1 $6 $6 $-1 $7 forward $5 $-1 #",
      "edge $-1 -1 $-1 $8 0 $9 1 $6 $12 forward #",
      "vertex $-1 -1 $-1 $7 $10 #",
      "vertex $-1 -1 $-1 $7 $11 #",
      "point $-1 -1 $-1 0 0 0 #",
      "point $-1 -1 $-1 4 3 0 #",
      "straight-curve $-1 -1 $-1 0 0 0 0.8 0.6 0 F 0 F 5 #",
  };
  const struct {
    std::vector<const char*> Kinds;
    // How many entities the load note should count. In the second case these are the 3DSOLID with
    // the placeholder and the BODY without text; the REGION has its edge.
    Integer Noted;
  } Cases[] = {
      {{"REGION"}, 0},
      {{"3DSOLID", "BODY", "REGION"}, 2},
      {{"BODY"}, 1},
  };
  for (const auto& Case : Cases) {
    TDxfGroups W;
    W.Header("AC1015", "").BeginEntities();
    for (size_t K = 0; K < Case.Kinds.size(); ++K) {
      W.G(0, Case.Kinds[K]).G(5, std::to_string(0x40 + K)).G(8, "0").G(70, "1");
      // The first kind holds a placeholder, then none; a region its edge.
      if (std::string_view(Case.Kinds[K]) == "REGION")
        AcisGroups(W, Edge);
      else if (K == 0)
        AcisGroups(W, Placeholder);
    }
    W.EndSection().Eof();
    TcdDXFConverter C;
    LoadDxfText(C, W.Text());
    const std::string Where = Case.Kinds.front();
    ASSERT_EQ(Model(C)->CountChildEntities(), static_cast<Integer>(Case.Kinds.size())) << Where;
    for (size_t K = 0; K < Case.Kinds.size(); ++K) {
      auto* A = Nth<TcdDXFACISEntity>(C, K);
      ASSERT_NE(A, nullptr);
      // One edge to draw gives one child; a placeholder or missing text gives none, yet the entity
      // itself stays in the model.
      EXPECT_EQ(A->Children().size(), std::string_view(Case.Kinds[K]) == "REGION" ? 1u : 0u) << Where << " " << K;
    }
    const TcdLoadNote* N = C.LoadNotes().Find(CADNoteUnreadableSolid);
    // Find gives null when nothing was noted, which stands for a count of 0 here.
    ASSERT_EQ(N ? N->Count : 0, Case.Noted) << Where;
    if (N) {
      EXPECT_GT(N->FirstPlace, 0);
    }
  }
}

// A count stated for what follows sizes nothing: 2000 light-weight
// polylines, each stating 4096 vertices and holding one (80 KB), took room
// for the vertices they stated until the drawing's finishing, half a
// gigabyte here and gigabytes for a file of 600 KB. The heap's blocks in use
// (resident or not) are taken as each entity is made.
TEST(DxfEntities, PolylinesStatingThousandsOfVerticesTakeRoomForThoseRead) {
  constexpr int Polylines = 2000;
  TDxfGroups W;
  W.BeginEntities();
  for (int K = 0; K < Polylines; ++K)
    W.G(0, "LWPOLYLINE").G(8, "0").G(90, "4096").G(70, "0").G(10, std::to_string(K)).G(20, "0");
  W.EndSection().Eof();
  // The text is built before the first measurement, so its own memory is not charged to the load.
  const std::string Text = W.Text();
  TcdDXFConverter C;
  const size_t Before = HeapBytesInUse();
  // Starting at Before keeps the difference below from wrapping around, since size_t has no
  // negative values.
  size_t Most = Before;
  // Sampling during the load catches room that is taken for a while and given back by the end,
  // which a measurement after LoadDxfText would miss.
  C.OnEntityCreated = [&](TcdDXFEntity*) { Most = std::max(Most, HeapBytesInUse()); };
  LoadDxfText(C, Text);
  TcdDXFBlock* Block = C.ModelLayout()->Block();
  ASSERT_EQ(Block->CountChildEntities(), Polylines);
  auto* Last = As<TcdDXFPolyline>(Block->ChildEntityAt(Polylines - 1));
  ASSERT_EQ(Last->VertexCount(), 1);
  // Each polyline's x is its own number, so the last one has to read 1999; this shows that the low
  // memory use is not bought with lost vertices.
  EXPECT_EQ(Last->VertexAt(0)->Point().x, Polylines - 1);
  // A reading of 0 means there is no heap figure to compare with, and the limit is then left out.
  if (Before > 0) {
    // The limit is 64 MiB, about 33 KB for each of the 2000 polylines. Spread over the 8192000
    // vertices stated, it would be some 8 bytes each, less than the three Doubles of a single
    // point, so reserving by the stated count cannot pass.
    EXPECT_LT(Most - Before, size_t(64) << 20) << "bytes taken for " << Text.size() << " bytes of polylines";
  }
}

}  // namespace
