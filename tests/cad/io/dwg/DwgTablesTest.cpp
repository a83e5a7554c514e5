// Table records through the test writer and back: layers, line types, text
// styles, dimension styles, view port records, block headers with their
// begin entities, and draw-order tables.
#include "cad/io/dwg/DWGTables.h"
#include "cad/model/core/CADConsts.h"
#include "cad/model/entities/DXFCurves.h"
#include "tests/cad/io/dwg/DwgDrawingSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TcdDXFLayer* TablesLayer(const dwgdraw::TDrawing& D, Cardinal Handle) {
  return dynamic_cast<TcdDXFLayer*>(D.ByHandle(Handle));
}

}  // namespace

TEST(DwgTables, LayersAndLineTypesAtEveryVersion) {
  for (int V = 4; V <= 6; ++V) {
    SCOPED_TRACE("version index " + std::to_string(V));
    dwgw::TLineTypeRecord Dashed;
    Dashed.Name = "DASHED";
    for (int K = 0; K < 15; ++K) Dashed.Dashes.push_back(K % 2 ? -0.25 * K : 0.5 * K);
    dwgw::TLineTypeRecord Plain;
    Plain.Name = "PLAIN";
    // Frozen, off, frozen in new view ports; from AC1015 with weight index
    // 21 in the same short (679).
    dwgw::TLayerRecord Off;
    Off.Name = "OFF";
    Off.FlagsValue = V >= 6 ? 679 : 7;
    Off.Color = 3;
    Off.LineTypeCode = 4;  // not a hard pointer: no line type
    Off.LineType = 0x20;
    dwgw::TLayerRecord Shown;
    Shown.Name = "SHOWN";
    Shown.FlagsValue = V >= 6 ? 16 : 0;
    Shown.Color = 5;
    Shown.LineType = 0x20;
    const auto D = dwgdraw::Load(
        V, {dwgw::LineTypeObject(V, 0x20, Dashed), dwgw::LineTypeObject(V, 0x21, Plain),
            dwgw::LayerObject(V, 0x10, Off), dwgw::LayerObject(V, 0x11, Shown), dwgdraw::Line(V, 0x40, 0x11),
            dwgdraw::Line(V, 0x41, 0x10)});
    EXPECT_TRUE(D->Converter.LoadNotes().Empty());
    TcdDXFLayer* O = TablesLayer(*D, 0x10);
    TcdDXFLayer* S = TablesLayer(*D, 0x11);
    ASSERT_NE(O, nullptr);
    ASSERT_NE(S, nullptr);
    EXPECT_EQ(O->Name(), "OFF");
    EXPECT_EQ(O->Flags(), 5);
    EXPECT_TRUE(O->Frozen());
    EXPECT_FALSE(O->IsDisplayed());
    // The colour stays the layer's own: not negated, not lost.
    EXPECT_EQ(O->GetColorCode(), TcdDXFConverter::ColorFromIndex(3));
    EXPECT_EQ(O->LineType(), nullptr);
    EXPECT_TRUE(S->IsDisplayed());
    EXPECT_EQ(S->GetColorCode(), TcdDXFConverter::ColorFromIndex(5));
    ASSERT_NE(S->LineType(), nullptr);
    EXPECT_EQ(S->LineType()->Name(), "DASHED");
    ASSERT_EQ(S->LineType()->Lines().ElementCount(), 15);
    EXPECT_FLOAT_EQ(S->LineType()->Lines().ElementAt(14), 7.0f);
    EXPECT_FLOAT_EQ(S->LineType()->Lines().ElementAt(13), -3.25f);
    const auto* P = dynamic_cast<TcdDXFLineType*>(D->ByHandle(0x21));
    ASSERT_NE(P, nullptr);
    EXPECT_EQ(P->Lines().ElementCount(), 0);
    if (V >= 6) {
      EXPECT_DOUBLE_EQ(O->GetLineWeight(), 1.58);
      EXPECT_FALSE(O->Plottable());
      EXPECT_TRUE(S->Plottable());
    }
    // Both layers in the table, each entity on its own.
    EXPECT_EQ(D->Converter.CountInSection(CADSectionLayer), 2);
    EXPECT_EQ(D->Converter.LayerByName("SHOWN"), S);
    ASSERT_EQ(D->Model()->CountChildEntities(), 2);
    EXPECT_EQ(D->Model()->ChildEntityAt(0)->GetEntityLayer(), S);
    EXPECT_EQ(D->Model()->ChildEntityAt(1)->GetEntityLayer(), O);
  }
}

// From AC1018 the layer colour is a 32-bit value whose top byte says what
// it is: an index colour stays an index, a colour of its own a plain colour.
// Forty circles on a layer whose line type fits some 950 times into each of
// their 48 pieces: each circle made 90,000 dash points (2 MB; 86 MB from a
// file of 1,887 bytes). A circle's pieces are bounded by its own points: it is
// drawn as them. The file is a seed of the binary drawing's fuzz target,
// whose replay holds it to the target's memory bound.
TEST(DwgTables, CirclesOfAFineLineTypeTakeRoomForTheirPoints) {
  constexpr int V = 6;
  dwgw::TLineTypeRecord Fine;
  Fine.Name = "FINE";
  Fine.Dashes = {0.0007, -0.0007};
  dwgw::TLayerRecord Layer;
  Layer.Name = "FINE";
  Layer.LineType = 0x20;
  std::vector<dwgw::TObject> Objects = {dwgw::LineTypeObject(V, 0x20, Fine), dwgw::LayerObject(V, 0x10, Layer)};
  constexpr int Circles = 40;
  for (int K = 0; K < Circles; ++K) {
    dwgw::TEntityCommon Common;
    Common.Layer = 0x10;
    Objects.push_back(dwgw::EntityObject(V, 0x40 + K, 18, Common, [K](dwgw::TBitWriter& W) {
      W.BD3(K, 0, 0);
      W.BD(10);
      W.BT(0, V);
      W.BE(0, 0, 1, V);
    }));
  }
  const auto D = dwgdraw::Load(V, Objects);
  ASSERT_EQ(D->Model()->CountChildEntities(), Circles);
  for (int K = 0; K < Circles; ++K) {
    const auto* C = dynamic_cast<const TcdDXFCircle*>(D->Model()->ChildEntityAt(K));
    ASSERT_NE(C, nullptr);
    ASSERT_FALSE(C->PatternIsCurve());
    // The pieces of its 48 points, closed round.
    EXPECT_EQ(C->PatternPoints().size(), 2u * (CADCircleSegments + 1)) << "circle " << K;
  }
  dwgw::TFileWriter W("AC1015");
  W.Objects = Objects;
  const dwgw::Bytes Data = W.Build();
  EXPECT_LT(Data.size(), 2000u);
  dwgdraw::ExpectSeed(dwgdraw::SeedCorpus().parent_path().parent_path() / "findings" / "fuzz_dwg_ac1015" /
                          "circles-of-a-fine-line-type.dwg",
                      Data);
}

TEST(DwgTables, Ac1018LayerColours) {
  struct TCase {
    Cardinal Stored;
    Integer Expected;
  } Cases[] = {{0xC3000005u, TcdDXFConverter::ColorFromIndex(5)},
               {0xC2112233u, 0x332211},
               {0xC3000007u, CADColorForeground}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Stored);
    dwgw::TLayerRecord L;
    L.Name = "RGB";
    L.FlagsValue = 2 | (9 << 5);  // off, weight index 9
    L.Color = static_cast<int>(Case.Stored);
    dwgw::TBitWriter W;
    dwgw::WriteLayer(W, 7, L);
    const dwgw::Bytes Data = W.Data();
    TByteReader Bytes(Data.data(), Data.size(), "layer");
    TdwgBitCursor C(Bytes, 0, 0, W.BitCount());
    TcdDWGConverter Drawing;
    TdwgReader Reader(&Drawing);
    TcdDXFLayer Model;
    TdwgLayer Decoder;
    Decoder.Entity = &Model;
    Decoder.Version = 7;
    Decoder.Converter = &Drawing;
    Decoder.ReadObject(C);
    Decoder.ResolveReferences(Reader);
    EXPECT_EQ(Model.Name(), "RGB");
    EXPECT_EQ(Model.GetColorCode(), Case.Expected);
    EXPECT_FALSE(Model.IsDisplayed());
    EXPECT_DOUBLE_EQ(Model.GetLineWeight(), 0.35);
    // Finishing the layer keeps colour and state.
    Model.FinishLoading(&Drawing);
    EXPECT_EQ(Model.GetColorCode(), Case.Expected);
    EXPECT_FALSE(Model.IsDisplayed());
  }
}

TEST(DwgTables, StylesAndDimensionStyles) {
  for (int V = 4; V <= 6; ++V) {
    SCOPED_TRACE("version index " + std::to_string(V));
    dwgw::TStyleRecord Family;
    Family.Name = "ROMANS";
    Family.Vertical = true;
    Family.FixedHeight = 2.5;
    Family.WidthFactor = 0.8;
    Family.ObliqueAngle = std::atan(1.0);
    Family.Generation = 2;
    Family.FontFile = "romans.shx";
    Family.BigFontFile = "bigfont.shx";
    // An empty string item ends the walk: the third is not taken.
    Family.XDataStrings = {"Arial", "", "Other"};
    dwgw::TStyleRecord Plain;
    Plain.Name = "PLAIN";
    Plain.FontFile = "";
    dwgw::TDimStyleRecord Dim;
    Dim.Name = "ISO";
    Dim.ArrowSize = 2.5;
    Dim.ExtLineOffset = 0.625;
    Dim.ExtLineExtension = 1.25;
    Dim.TextHeight = 3.5;
    Dim.CenterMark = 2.5;
    Dim.TextGap = 0.625;
    Dim.Post = "<> m";
    Dim.TextAbove = 1;
    Dim.Zeros = 8;
    Dim.Decimals = 2;
    Dim.AngleUnits = 2;
    Dim.LineInside = true;
    Dim.TickSize = 0.5;
    Dim.LinearFactor = 10;
    Dim.InsideHorizontal = false;
    Dim.OutsideHorizontal = false;
    Dim.SeparateArrows = true;
    Dim.DecimalSeparator = ',';
    Dim.Blocks[1] = "_DOT";
    Dim.Blocks[2] = "_OPEN";
    Dim.BlockHandles[1] = 0x40;
    Dim.BlockHandles[2] = 0x41;
    const auto D = dwgdraw::Load(
        V, {dwgw::StyleObject(V, 0x30, Family), dwgw::StyleObject(V, 0x31, Plain), dwgw::DimStyleObject(V, 0x32, Dim)});
    EXPECT_TRUE(D->Converter.LoadNotes().Empty());
    auto* S = dynamic_cast<TcdDXFStyle*>(D->ByHandle(0x30));
    ASSERT_NE(S, nullptr);
    EXPECT_EQ(D->Converter.StyleByName("ROMANS"), S);
    EXPECT_EQ(S->Flags & 4, 4);
    EXPECT_FLOAT_EQ(S->FixedHeight, 2.5f);
    EXPECT_FLOAT_EQ(S->WidthFactor, 0.8f);
    EXPECT_NEAR(S->ObliqueAngle, 45.0f, 1e-4);
    EXPECT_EQ(S->Generation, 2);
    EXPECT_TRUE(S->Backward());
    EXPECT_EQ(S->FontFile, "romans.shx");
    EXPECT_EQ(S->BigFontFile, "bigfont.shx");
    EXPECT_EQ(S->FontFaceName, "Arial");
    auto* P = dynamic_cast<TcdDXFStyle*>(D->ByHandle(0x31));
    ASSERT_NE(P, nullptr);
    EXPECT_EQ(P->FontFile, CADDefaultSHXFont);
    auto* Ds = dynamic_cast<TcdDXFDimensionStyle*>(D->ByHandle(0x32));
    ASSERT_NE(Ds, nullptr);
    EXPECT_EQ(D->Converter.DimStyleByName("ISO"), Ds);
    EXPECT_EQ(Ds->ArrowSize, 2.5);
    EXPECT_EQ(Ds->ExtLineOffset, 0.625);
    EXPECT_EQ(Ds->ExtLineExtension, 1.25);
    EXPECT_EQ(Ds->TextHeight, 3.5);
    EXPECT_EQ(Ds->CenterMarkSize, 2.5);
    EXPECT_EQ(Ds->TextGap, 0.625);
    EXPECT_EQ(Ds->Suffix, "<> m");
    EXPECT_EQ(Ds->TextAbove, 1);
    EXPECT_EQ(Ds->ZeroSuppression, 8);
    EXPECT_EQ(Ds->Decimals, 2);
    EXPECT_EQ(Ds->AngleUnits, 2);  // grads
    EXPECT_TRUE(Ds->LineInside);
    EXPECT_EQ(Ds->TickSize, 0.5);
    EXPECT_EQ(Ds->LinearFactor, 10);
    EXPECT_FALSE(Ds->TextInsideHorizontal);
    EXPECT_FALSE(Ds->TextOutsideHorizontal);
    EXPECT_TRUE(Ds->SeparateArrows);
    // The separator and the arrows' record handles from AC1015 on, the
    // arrows' names before it.
    EXPECT_EQ(Ds->DecimalSeparator, V >= 6 ? ',' : '.');
    EXPECT_EQ(Ds->ArrowBlockNames[1], V >= 6 ? "" : "_DOT");
    EXPECT_EQ(Ds->ArrowBlockNames[2], V >= 6 ? "" : "_OPEN");
    EXPECT_EQ(Ds->ArrowBlockHandles[0], 0);
    EXPECT_EQ(Ds->ArrowBlockHandles[1], V >= 6 ? 0x40 : 0);
    EXPECT_EQ(Ds->ArrowBlockHandles[2], V >= 6 ? 0x41 : 0);
  }
}

// Two "*ACTIVE" records: the first read is the drawing's view; a view height
// of 0 keeps the stored width as the aspect ratio.
TEST(DwgTables, FirstActiveViewPortWins) {
  for (int V = 4; V <= 6; ++V) {
    SCOPED_TRACE("version index " + std::to_string(V));
    dwgw::TVPortRecord First;
    First.Height = 0;
    First.Width = 7;
    First.Center[0] = 3;
    First.Twist = std::atan(1.0) * 2;
    First.CircleZoom = 1000;
    dwgw::TVPortRecord Second;
    Second.Name = "*ACTIVE";
    Second.Height = 4;
    Second.Width = 8;
    Second.Direction = {1, 0, 0};
    const auto D = dwgdraw::Load(V, {dwgw::VPortObject(V, 0x50, First), dwgw::VPortObject(V, 0x51, Second)});
    auto* A = dynamic_cast<TcdDXFVport*>(D->ByHandle(0x50));
    auto* B = dynamic_cast<TcdDXFVport*>(D->ByHandle(0x51));
    ASSERT_NE(A, nullptr);
    ASSERT_NE(B, nullptr);
    EXPECT_EQ(D->Converter.ActiveVport(), A);
    EXPECT_EQ(A->Name, "*ACTIVE");
    EXPECT_EQ(A->AspectRatio, 7.0);
    EXPECT_EQ(A->ViewCenter.x, 3.0);
    EXPECT_NEAR(A->ViewTwistAngle(), 90.0f, 1e-4);
    EXPECT_EQ(A->CircleZoom, 1000);
    EXPECT_EQ(B->AspectRatio, 2.0);
    // The second one's side view does not make the drawing a non-plan view.
    EXPECT_FALSE(D->Converter.NonPlanView);
    if (V >= 6) {
      EXPECT_TRUE(A->UCSPerViewport);
    }
  }
}

TEST(DwgTables, BlocksExternalAndAnonymous) {
  for (int V = 4; V <= 6; ++V) {
    SCOPED_TRACE("version index " + std::to_string(V));
    dwgw::TBlockHeader Xref;
    Xref.Name = "XR";
    Xref.External = true;
    Xref.Base = {1, 2, 3};
    Xref.XrefPath = "missing/other.dwg";
    Xref.BlockEntity = 0x61;
    dwgw::TBlockHeader Anonymous;
    Anonymous.Name = "*U1";
    Anonymous.Anonymous = true;
    Anonymous.BlockEntity = 0x63;
    Anonymous.FirstEntity = 0x64;
    Anonymous.LastEntity = 0x65;
    dwgw::TBlockHeader Unnamed = Anonymous;
    Unnamed.Name = "*U2";
    Unnamed.BlockEntity = 0x67;
    Unnamed.FirstEntity = Unnamed.LastEntity = 0;
    const auto D = dwgdraw::Load(
        V, {dwgw::BlockHeaderObject(V, 0x60, Xref), dwgw::BlockBeginObject(V, 0x61, 0x60, "XR"),
            dwgw::BlockHeaderObject(V, 0x62, Anonymous), dwgw::BlockBeginObject(V, 0x63, 0x62, "*U7"),
            dwgdraw::Line(V, 0x64, 0, 0x62), dwgdraw::Line(V, 0x65, 0, 0x62, {1, 1, 0}, {2, 2, 0}),
            dwgw::BlockHeaderObject(V, 0x66, Unnamed), dwgw::BlockBeginObject(V, 0x67, 0x66, ""),
            dwgdraw::Line(V, 0x70, 0)});
    EXPECT_EQ(D->Converter.LoadNotes().Find(DwgNoteUnreadable), nullptr);
    auto* X = dynamic_cast<TcdDXFBlock*>(D->ByHandle(0x60));
    ASSERT_NE(X, nullptr);
    EXPECT_EQ(X->Name(), "XR");
    EXPECT_EQ(X->Flags() & 4, 4);
    EXPECT_EQ(X->BasePoint(), (TCADPoint3D{1, 2, 3}));
    EXPECT_EQ(X->XrefPath(), "missing/other.dwg");
    EXPECT_EQ(X->CountChildEntities(), 0);
    auto* U = dynamic_cast<TcdDXFBlock*>(D->ByHandle(0x62));
    ASSERT_NE(U, nullptr);
    EXPECT_EQ(U->Name(), "*U7");
    EXPECT_EQ(U->Flags() & 1, 1);
    EXPECT_EQ(U->CountChildEntities(), 2);
    EXPECT_EQ(D->Converter.BlockByName("*U7"), U);
    auto* N = dynamic_cast<TcdDXFBlock*>(D->ByHandle(0x66));
    ASSERT_NE(N, nullptr);
    EXPECT_EQ(N->Name(), "*U2");
    // The begin entities are records of the block-record table.
    EXPECT_EQ(D->Converter.CountInSection(CADSectionBlockRecord), 3);
    EXPECT_EQ(D->Model()->CountChildEntities(), 1);
  }
}

// A second draw-order table replaces the first in the drawing; the map
// answers neither with a freed table.
TEST(DwgTables, SecondSortTableReplacesTheFirst) {
  for (int V = 4; V <= 6; ++V) {
    SCOPED_TRACE("version index " + std::to_string(V));
    const std::vector<dwgw::TClass> Classes = {{500, "ObjectDBX Classes", "AcDbSortentsTable", "SORTENTSTABLE", 0x1F3}};
    const auto D = dwgdraw::Load(V,
                                 {dwgdraw::Line(V, 0x40, 0), dwgdraw::Line(V, 0x41, 0),
                                  dwgw::SortEntsObject(V, 0x80, 500, {{0x40, 0x41}, {0x41, 0x40}}),
                                  dwgw::SortEntsObject(V, 0x81, 500, {{0x41, 0x90}})},
                                 Classes);
    EXPECT_TRUE(D->Converter.LoadNotes().Empty());
    const TcdDXFSortEntsTable* T = D->Converter.SortEntsTable();
    ASSERT_NE(T, nullptr);
    EXPECT_EQ(T->EntityHandles(), (std::vector<Integer>{0x41}));
    EXPECT_EQ(T->SortHandles(), (std::vector<Integer>{0x90}));
    EXPECT_EQ(D->ByHandle(0x80), nullptr);
    EXPECT_EQ(D->ByHandle(0x81), nullptr);
    // The order it asks for: 0x41 (sort key 0x90) after 0x40.
    ASSERT_EQ(D->Model()->CountChildEntities(), 2);
    EXPECT_EQ(D->Model()->ChildEntityAt(1)->GetEntityHandle(), 0x41);
  }
}

// Damaged records end at the object's end or at a count the bits left
// cannot hold: each is noted unreadable, nothing hangs or allocates by the
// stated count, and the objects after them load.
TEST(DwgTables, DamagedRecordsEndInsideTheirObject) {
  const int V = 6;
  const auto Raw = [](uint32_t Handle, int Type, std::function<void(dwgw::TBitWriter&)> Body,
                      std::function<void(dwgw::TBitWriter&)> Handles = nullptr) {
    dwgw::TObject O;
    O.Handle = Handle;
    O.Type = Type;
    O.Body = std::move(Body);
    O.Handles = std::move(Handles);
    return O;
  };
  std::vector<dwgw::TObject> Objects;
  // A layer whose reactors never end with the extension dictionary.
  Objects.push_back(Raw(0x10, 51, [](dwgw::TBitWriter& W) {
    dwgw::WriteRecordHead(W, V, "L");
    W.BS(0);
    W.BS(7);
  }, [](dwgw::TBitWriter& W) {
    for (int K = 0; K < 6; ++K) W.H(4, 0x99);
  }));
  // A block header whose insert bytes never reach 0.
  Objects.push_back(Raw(0x11, 49, [](dwgw::TBitWriter& W) {
    dwgw::WriteRecordHead(W, V, "B1");
    W.Bits(0, 5);
    W.BD3(0, 0, 0);
    W.TV("");
    for (int K = 0; K < 20; ++K) W.RC(1);
  }));
  // A block header stating a preview of 2 GB.
  Objects.push_back(Raw(0x12, 49, [](dwgw::TBitWriter& W) {
    dwgw::WriteRecordHead(W, V, "B2");
    W.Bits(0, 5);
    W.BD3(0, 0, 0);
    W.TV("");
    W.RC(0);
    W.TV("");
    W.BL(0x7FFFFFFF);
  }));
  // A block header whose handles never give the empty hard pointer.
  Objects.push_back(Raw(0x13, 49, [](dwgw::TBitWriter& W) {
    dwgw::WriteRecordHead(W, V, "B3");
    W.Bits(0, 5);
    W.BD3(0, 0, 0);
    W.TV("");
    W.RC(0);
    W.TV("");
    W.BL(0);
  }, [](dwgw::TBitWriter& W) {
    for (int K = 0; K < 6; ++K) W.H(4, 0x99);
  }));
  // A draw-order table of a billion entries.
  Objects.push_back(Raw(0x14, 500, [](dwgw::TBitWriter& W) {
    W.BL(0);
    W.BL(1 << 30);
    W.H(0, 0x40);
  }));
  // A line type of 255 dashes with none stored.
  Objects.push_back(Raw(0x15, 57, [](dwgw::TBitWriter& W) {
    dwgw::WriteRecordHead(W, V, "DASHES");
    W.TV("");
    W.BD(1);
    W.RC('A');
    W.RC(255);
  }));
  // A leader of 2^28 points, a hatch of 2^28 paths, a spline of 2^28 knots.
  dwgw::TEntityCommon Common;
  Objects.push_back(dwgw::EntityObject(V, 0x16, 45, Common, [](dwgw::TBitWriter& W) {
    W.B(0);
    W.BS(3);
    W.BS(0);
    W.BL(1 << 28);
  }));
  Objects.push_back(dwgw::EntityObject(V, 0x17, 78, Common, [](dwgw::TBitWriter& W) {
    W.BD(0);
    W.BD3(0, 0, 1);
    W.TV("SOLID");
    W.B(1);
    W.B(0);
    W.BL(1 << 28);
  }));
  Objects.push_back(dwgw::EntityObject(V, 0x18, 36, Common, [](dwgw::TBitWriter& W) {
    W.BS(1);
    W.BS(3);
    W.Bits(0, 3);
    W.BD(0);
    W.BD(0);
    W.BL(1 << 28);
    W.BL(4);
    W.B(0);
  }));
  Objects.push_back(dwgdraw::Line(V, 0x40, 0));
  const std::vector<dwgw::TClass> Classes = {{500, "ObjectDBX Classes", "AcDbSortentsTable", "SORTENTSTABLE", 0x1F3}};
  const auto D = dwgdraw::Load(V, Objects, Classes);
  const TcdLoadNote* Unreadable = D->Converter.LoadNotes().Find(DwgNoteUnreadable);
  ASSERT_NE(Unreadable, nullptr);
  EXPECT_EQ(Unreadable->Count, 9);
  ASSERT_EQ(D->Model()->CountChildEntities(), 1);
  EXPECT_EQ(D->Model()->ChildEntityAt(0)->GetEntityHandle(), 0x40);
  EXPECT_EQ(D->Converter.SortEntsTable(), nullptr);
}
