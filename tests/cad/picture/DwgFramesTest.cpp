// Viewports, layouts, images, OLE frames, modeller solids and proxies: the
// test writer's drawings read back as written, and the faults of these
// decoders stay mended.
#include "cad/io/dwg/DWGConverter.h"
#include "cad/io/dwg/DWGFrames.h"
#include "cad/picture/DWGImage.h"
#include "cad/io/dwg/DWGReader.h"
#include "cad/model/database/DXFConverter.h"
#include "cad/model/database/DXFViewport.h"
#include "cad/model/entities/DXFCurves.h"
#include "cad/model/raster/DXFImages.h"
#include "cad/model/special/DXFACIS.h"
#include "cad/model/special/DXFSpecial.h"
#include "cad/model/text/DXFText.h"
#include "platform/classes/Streams.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuard.h"
#include "tests/cad/io/dwg/DwgDrawingSupport.h"
#include "tests/cad/picture/DwgPictureSupport.h"
#include "tests/cad/io/dwg/DwgTestDecoders.h"
#include "tests/support/dwg/DwgWriter.h"
#include "tests/support/dwg/DwgWriterTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* FrTag(int Version) { return Version == 4 ? "AC1012" : Version == 5 ? "AC1014" : "AC1015"; }

// A layer record of the tests (slot 51): TV name, B off.
class TFrLayer : public TdwgObject {
public:
  void ReadObject(TdwgBitCursor& C) override {
    auto* L = static_cast<TcdDXFLayer*>(Entity);
    L->SetName(C.ReadText());
    if (C.ReadBit()) L->SetDisplayed(false);
  }
  TcdDXFEntity* GetOwner(TdwgReader& R) override { return R.Converter()->SectionByKind(CADSectionLayer); }
};

dwgw::TObject FrLayerObject(uint32_t Handle, const std::string& Name, bool Off = false) {
  dwgw::TObject O;
  O.Handle = Handle;
  O.Type = 51;
  O.Body = [Name, Off](dwgw::TBitWriter& W) {
    W.TV(Name);
    W.B(Off ? 1 : 0);
  };
  return O;
}

// The entity of a handle in any block (a paper layout of nothing but its
// sheet viewport is dropped after the load; its block stays).
TcdDXFEntity* FrFindByHandle(const TcdDXFConverter& Drawing, Integer Handle) {
  std::vector<TcdDXFBlock*> Blocks;
  for (Integer L = 0; L < Drawing.LayoutCount(); ++L)
    if (TcdDXFBlock* B = Drawing.LayoutAt(L)->BlockIfAny()) Blocks.push_back(B);
  for (Integer K = 0; K < Drawing.Blocks()->CountChildEntities(); ++K)
    if (auto* B = dynamic_cast<TcdDXFBlock*>(Drawing.Blocks()->ChildEntityAt(K))) Blocks.push_back(B);
  for (TcdDXFBlock* B : Blocks)
    for (Integer K = 0; K < B->CountChildEntities(); ++K)
      if (B->ChildEntityAt(K)->GetEntityHandle() == Handle) return B->ChildEntityAt(K);
  return nullptr;
}

struct TFrDrawing {
  TcdDWGConverter Drawing;
  TcdDXFEntity* ByHandle(Integer Handle) const { return FrFindByHandle(Drawing, Handle); }
};

std::unique_ptr<TFrDrawing> FrLoad(dwgw::TFileWriter& W) {
  const dwgw::Bytes Data = W.Build();
  auto F = std::make_unique<TFrDrawing>();
  TMemoryStream S;
  S.WriteBuffer(Data.data(), static_cast<Int64>(Data.size()));
  S.SetPosition(0);
  LoadDwgStream(F->Drawing, &S, "frames.dwg");
  return F;
}

std::string FrXor(const std::string& S) {
  std::string Out = S;
  for (char& Ch : Out) Ch = static_cast<char>(Ch ^ 95);
  return Out;
}

}  // namespace

// AC1014 keeps the view of a viewport in its extended data; AC1015 in its
// fields, with its frozen layers among the handles.
TEST(DwgFrames, ViewportsFromExtendedDataAndFromFields) {
  dwgtest::TScopedRow Layers(51, dwgtest::Row<TFrLayer, TcdDXFLayer>());
  {
    dwgw::TFileWriter W("AC1014");
    dwgw::TEntityCommon C;
    C.Mode = 1;
    C.Layer = 0x20;
    dwgw::TViewportValues V;
    V.Center[0] = 50;
    W.Objects.push_back(FrLayerObject(0x20, "VIEWS"));
    W.Objects.push_back(dwgw::EntityObject(
        5, 0x40, 34, C, [V](dwgw::TBitWriter& B) { dwgw::WriteViewportFields(B, 5, V); },
        [V](dwgw::TBitWriter& B) { dwgw::WriteViewportHandles(B, 5, V); }));
    dwgw::Bytes X;
    dwgw::AppendXDataString(X, "MVIEW");
    dwgw::AppendXDataPoint(X, 1, 2, 3);
    dwgw::AppendXDataPoint(X, 0, 0, 1);
    dwgw::AppendXDataPoint(X, 9, 9, 9);  // later points are skipped
    dwgw::AppendXDataReal(X, 0.5);
    dwgw::AppendXDataReal(X, 10);
    dwgw::AppendXDataReal(X, 3);
    dwgw::AppendXDataReal(X, 4);
    dwgw::AppendXDataReal(X, 99);  // later reals are dropped
    dwgw::AppendXDataHandle(X, 3, 0x77);
    W.Objects.back().XData = {{0x12, X}};
    auto F = FrLoad(W);
    auto* Vp = dynamic_cast<TcdDXFViewport*>(F->ByHandle(0x40));
    ASSERT_NE(Vp, nullptr);
    EXPECT_FLOAT_EQ(Vp->TwistAngle, static_cast<Single>(0.5 * 180 / 3.14159265358979323846));
    EXPECT_FLOAT_EQ(Vp->ViewHeight, 10.0f);
    EXPECT_EQ(Vp->ViewCenter, (TCADPoint3D{3, 4, 0}));
    EXPECT_EQ(Vp->ViewTarget, (TCADPoint3D{1, 2, 3}));
    EXPECT_EQ(Vp->ViewDirection, (TCADPoint3D{0, 0, 1}));
    EXPECT_EQ(Vp->Center, (TCADPoint3D{50, 0, 0}));
    EXPECT_EQ(Vp->FrozenLayers, std::vector<Integer>{0x77});
    ASSERT_NE(Vp->GetEntityLayer(), nullptr);
    EXPECT_EQ(Vp->GetEntityLayer()->Name(), "VIEWS");
  }
  {
    dwgw::TFileWriter W("AC1015");
    dwgw::TEntityCommon C;
    C.Mode = 1;
    dwgw::TViewportValues V;
    V.Center[0] = 7;
    V.Target[2] = 2;
    V.Direction[0] = 1;
    V.Direction[2] = 0;
    V.Twist = 3.14159265358979323846 / 2;
    V.ViewHeight = 25;
    V.ViewCenter[0] = 11;
    V.ViewCenter[1] = 12;
    V.StatusFlags = 0x8000;
    V.FrozenLayers = {0x21, 0x22};
    W.Objects.push_back(FrLayerObject(0x21, "F1"));
    W.Objects.push_back(FrLayerObject(0x22, "F2"));
    W.Objects.push_back(dwgw::EntityObject(
        6, 0x41, 34, C, [V](dwgw::TBitWriter& B) { dwgw::WriteViewportFields(B, 6, V); },
        [V](dwgw::TBitWriter& B) { dwgw::WriteViewportHandles(B, 6, V); }));
    auto F = FrLoad(W);
    auto* Vp = dynamic_cast<TcdDXFViewport*>(F->ByHandle(0x41));
    ASSERT_NE(Vp, nullptr);
    EXPECT_EQ(Vp->FrozenLayers, (std::vector<Integer>{0x21, 0x22}));
    EXPECT_EQ(Vp->ClipEntity, nullptr);
    EXPECT_EQ(Vp->ClipBoundaryHandle, 0);
    EXPECT_FLOAT_EQ(Vp->TwistAngle, 90.0f);
    EXPECT_FLOAT_EQ(Vp->ViewHeight, 25.0f);
    EXPECT_EQ(Vp->ViewCenter, (TCADPoint3D{11, 12, 0}));
    EXPECT_EQ(Vp->ViewDirection, (TCADPoint3D{1, 0, 0}));
    EXPECT_EQ(Vp->StatusFlags, 0x8000);
    EXPECT_TRUE(F->Drawing.LoadNotes().Empty());
  }
}

// An entity handle in the extended data names another object: the frozen
// layers read afterwards, relative to the viewport's own handle, stay right;
// a count larger than the handles stored ends at the object's end.
TEST(DwgFrames, ViewportHandleItemAndLongFrozenCount) {
  dwgw::TFileWriter W("AC1015");
  dwgw::TEntityCommon C;
  C.Mode = 1;
  dwgw::TViewportValues V;
  V.FrozenLayers = {0x1, 0x2};  // written relative below
  W.Objects.push_back(dwgw::EntityObject(
      6, 0x50, 34, C, [V](dwgw::TBitWriter& B) { dwgw::WriteViewportFields(B, 6, V); },
      [](dwgw::TBitWriter& B) {
        B.H(0xA, 0x3);  // 0x53
        B.H(0xC, 0x2);  // 0x4E
        B.H(5, 0);
      }));
  dwgw::Bytes X;
  dwgw::AppendXDataHandle(X, 5, 0x9999);
  W.Objects.back().XData = {{0x12, X}};
  dwgw::TViewportValues Many;
  Many.FrozenLayers.assign(1000, 0x21);
  W.Objects.push_back(dwgw::EntityObject(
      6, 0x51, 34, C, [Many](dwgw::TBitWriter& B) { dwgw::WriteViewportFields(B, 6, Many); },
      [](dwgw::TBitWriter& B) {
        B.H(5, 0x21);
        B.H(5, 0x22);
      }));
  auto F = FrLoad(W);
  auto* Vp = dynamic_cast<TcdDXFViewport*>(F->ByHandle(0x50));
  ASSERT_NE(Vp, nullptr);
  EXPECT_EQ(Vp->FrozenLayers, (std::vector<Integer>{0x53, 0x4E}));
  auto* Long = dynamic_cast<TcdDXFViewport*>(F->ByHandle(0x51));
  ASSERT_NE(Long, nullptr);
  EXPECT_EQ(Long->FrozenLayers, (std::vector<Integer>{0x21, 0x22}));
}

// A layout names the block header of its entities: it becomes that block's
// layout, with the plot values of the stream.
TEST(DwgFrames, LayoutPlacedByItsBlock) {
  for (int Version : {4, 5, 6}) {
    SCOPED_TRACE(FrTag(Version));
    dwgtest::TScopedRow Blocks(49, dwgtest::Row<dwgtest::TTestBlock, TcdDXFBlock>());
    dwgtest::TScopedRow Lines(19, dwgtest::Row<dwgtest::TTestEntity, TcdDXFLine>());
    dwgw::TFileWriter W(FrTag(Version));
    // The block owns a line: a paper layout of nothing is dropped.
    dwgw::TObject Block;
    Block.Handle = 0x30;
    Block.Type = 49;
    Block.Body = [](dwgw::TBitWriter& B) {
      B.H(4, 0x32);
      B.H(4, 0x32);
    };
    W.Objects.push_back(dwgtest::Entity(0x32, 0x30));
    dwgw::TLayoutValues L;
    L.Name = "Sheet A";
    L.Block = 0x30;
    L.PlotFlags = 640;
    L.PaperUnits = 1;
    L.StandardScaleType = 0;
    L.RealWorldUnits = 1;
    L.DrawingUnits = 50;
    W.Objects.push_back(dwgw::LayoutObject(Version, 0x31, L));
    W.Objects.push_back(Block);
    auto F = FrLoad(W);
    for (const TcdLoadNote& N : F->Drawing.LoadNotes().Items()) ADD_FAILURE() << DwgNoteText(N);
    TcdDXFLayout* Sheet = nullptr;
    for (Integer K = 0; K < F->Drawing.LayoutCount(); ++K)
      if (F->Drawing.LayoutAt(K)->Name() == "Sheet A") Sheet = F->Drawing.LayoutAt(K);
    ASSERT_NE(Sheet, nullptr);
    EXPECT_EQ(Sheet->BlockIfAny(), F->Drawing.Blocks()->ChildEntityAt(0));
    EXPECT_EQ(Sheet->Mode(), 2);
    EXPECT_EQ(Sheet->PlotSettings.PlotFlags, 640);
    EXPECT_EQ(Sheet->PlotSettings.PaperUnits, 1);
    EXPECT_EQ(Sheet->PlotSettings.StandardScaleType, 0);
    EXPECT_EQ(Sheet->PlotSettings.ScaleDenominator, 50.0);
  }
}

// An image keeps its layer and definition whatever its clip holds; the
// definition keeps the path as stored.
TEST(DwgFrames, ImageWithPolygonClip) {
  dwgtest::TScopedRow Layers(51, dwgtest::Row<TFrLayer, TcdDXFLayer>());
  for (int Version : {5, 6}) {
    SCOPED_TRACE(FrTag(Version));
    dwgw::TFileWriter W(FrTag(Version));
    W.Classes = {{500, "ISM", "AcDbRasterImage", "IMAGE", 0x1F2}, {501, "ISM", "AcDbRasterImageDef", "IMAGEDEF", 0x1F3}};
    dwgw::TEntityCommon C;
    C.Layer = 0x20;
    dwgw::TImageValues Im;
    Im.Insertion[0] = 100;
    Im.Insertion[1] = 200;
    Im.U[0] = 0.5;
    Im.V[1] = 0.5;
    Im.Size[0] = 400;
    Im.Size[1] = 300;
    Im.ClipType = 2;
    Im.Clip = {{0, 0}, {400, 0}, {400, 300}, {0, 300}, {0, 0}};
    Im.Definition = 0x42;
    W.Objects.push_back(FrLayerObject(0x20, "ORTHO"));
    // Its fields are read up to the clip: a stray bit there would show in
    // the next object, a later line.
    W.Objects.push_back(dwgw::EntityObject(
        Version, 0x41, 500, C, [Im](dwgw::TBitWriter& B) { dwgw::WriteImageFields(B, Im); },
        [Im](dwgw::TBitWriter& B) { dwgw::WriteImageHandles(B, Im); }));
    W.Objects.push_back(dwgw::ImageDefObject(Version, 0x42, 501, "C:\\Maps\\ortho 1.tif"));
    auto F = FrLoad(W);
    EXPECT_TRUE(F->Drawing.LoadNotes().Empty());
    auto* I = dynamic_cast<TcdDXFImageEnt*>(F->ByHandle(0x41));
    ASSERT_NE(I, nullptr);
    EXPECT_EQ(I->ImageDefHandle, 0x42);
    ASSERT_NE(I->GetEntityLayer(), nullptr);
    EXPECT_EQ(I->GetEntityLayer()->Name(), "ORTHO");
    // Finished: corners from the insertion point, the pixel vectors and size.
    EXPECT_EQ(I->Point(), (TCADPoint3D{100, 200, 0}));
    EXPECT_EQ(I->Point3(), (TCADPoint3D{300, 350, 0}));
    ASSERT_EQ(F->Drawing.ImageDefCount(), 1);
    auto* D = dynamic_cast<TcdDXFImageDef*>(F->Drawing.ImageDefAt(0));
    ASSERT_NE(D, nullptr);
    EXPECT_EQ(D->FileName, "C:\\Maps\\ortho 1.tif");
  }
}

// The image's clip is skipped as stored, 128 bits a vertex: the fields read
// end where the handles begin.
TEST(DwgFrames, ImageClipSkipEndsAtTheHandles) {
  for (const std::pair<int, size_t>& Clip : {std::pair<int, size_t>{1, 2}, {2, 5}, {2, 0}}) {
    dwgw::TImageValues Im;
    Im.ClipType = Clip.first;
    Im.Clip.assign(Clip.second, {1, 2});
    std::vector<UInt64> Ends;
    DwgEntityReadHook() = [&Ends](const TdwgEntity& E) { Ends.push_back(E.FieldsEnd - E.HandlesStart); };
    TScopeGuard Unhook([] { DwgEntityReadHook() = nullptr; });
    dwgw::TFileWriter W("AC1015");
    W.Classes = {{500, "ISM", "AcDbRasterImage", "IMAGE", 0x1F2}};
    W.Objects.push_back(dwgw::EntityObject(
        6, 0x41, 500, dwgw::TEntityCommon(), [Im](dwgw::TBitWriter& B) { dwgw::WriteImageFields(B, Im); },
        [Im](dwgw::TBitWriter& B) { dwgw::WriteImageHandles(B, Im); }));
    auto F = FrLoad(W);
    ASSERT_EQ(Ends.size(), 1u);
    EXPECT_EQ(Ends[0], 0u) << Clip.first << " " << Clip.second;
  }
}

TEST(DwgFrames, OleFrameDataBoundedByItsObject) {
  const struct {
    uint32_t Length;
    size_t Stored;
    size_t Kept;
  } Cases[] = {{1000, 872, 872}, {128, 0, 0}, {100000, 300, 301}};  // the last runs to the handles
  for (const auto& K : Cases) {
    SCOPED_TRACE(K.Length);
    dwgw::TFileWriter W("AC1015");
    const double UL[3] = {1, 9, 0}, LR[3] = {8, 2, 0};
    dwgw::Bytes Data(K.Stored);
    for (size_t I = 0; I < Data.size(); ++I) Data[I] = static_cast<uint8_t>(I * 7);
    W.Objects.push_back(dwgw::EntityObject(6, 0x43, 74, dwgw::TEntityCommon(), [&](dwgw::TBitWriter& B) {
      dwgw::WriteOleFields(B, 6, UL, LR, 3, Data, K.Length);
    }));
    auto F = FrLoad(W);
    auto* O = dynamic_cast<TcdDXFOle2Frame*>(F->ByHandle(0x43));
    ASSERT_NE(O, nullptr);
    ASSERT_EQ(O->Data.size(), K.Kept);
    EXPECT_EQ(O->BasePoint(), (TCADPoint3D{1, 9, 0}));
    EXPECT_EQ(O->Point1(), (TCADPoint3D{8, 2, 0}));
    EXPECT_EQ(O->ObjectType, 3);
    EXPECT_EQ(O->OleFlags, 0x21);
    if (K.Stored) {
      EXPECT_EQ(static_cast<uint8_t>(O->Data[K.Stored - 1]), static_cast<uint8_t>((K.Stored - 1) * 7));
    }
  }
}

// Modeller data: counted text blocks, binary data up to its end marker.
TEST(DwgFrames, AcisTextBlocksAndBinaryData) {
  {
    dwgw::TBitWriter W;
    dwgw::WriteAcisTextBlocks(W, {"ab de", ""});
    W.RC(0xAA);
    TByteReader Bytes(W.Data().data(), W.Data().size(), "acis");
    TdwgBitCursor C(Bytes, 0);
    Tdwg3dSolid D;
    TcdDXF3dSolid Solid;
    D.Entity = &Solid;
    D.Version = DwgR2000;
    D.ReadEntityData(C);
    EXPECT_TRUE(Solid.TextBlocks);
    EXPECT_EQ(Solid.Data, "\x3E\x3D \x3B\x3A");  // "ab de" XOR 95, the blank a blank
    EXPECT_EQ(C.ReadRawChar(), 0xAA);
  }
  {
    // A block stating more bytes than the object holds ends with them.
    dwgw::TBitWriter W;
    W.BB(1);
    W.RC(64);
    W.BD(0);
    W.BL(100000);
    for (int K = 0; K < 10; ++K) W.RC(159 - 'x');
    TByteReader Bytes(W.Data().data(), W.Data().size(), "acis");
    TdwgBitCursor C(Bytes, 0, 0, W.BitCount());
    Tdwg3dSolid D;
    TcdDXF3dSolid Solid;
    D.Entity = &Solid;
    D.Version = DwgR2000;
    D.ReadEntityData(C);
    EXPECT_EQ(Solid.Data, FrXor(std::string(10, 'x')));
  }
  // The marker at byte 1400 (read in two blocks), across the border of the
  // first two blocks, and near the start: afterwards the position is just
  // after it and the bytes before it are converted.
  for (const size_t At : {size_t{1399}, size_t{1015}, size_t{3}}) {
    SCOPED_TRACE(At);
    dwgw::Bytes Data;
    while (Data.size() + 5 <= At) dwgw::AppendAcisInt(Data, static_cast<int32_t>(Data.size()));
    while (Data.size() < At) Data.push_back(17);
    dwgw::AppendAcisEndMarker(Data);
    for (int K = 0; K < 700; ++K) Data.push_back(0xCC);
    dwgw::TBitWriter W;
    dwgw::WriteAcisBinary(W, Data);
    const UInt64 Head = W.BitCount() - Data.size() * 8;
    TByteReader Bytes(W.Data().data(), W.Data().size(), "acis");
    TdwgBitCursor C(Bytes, 0, 0, W.BitCount());
    Tdwg3dSolid D;
    TcdDXF3dSolid Solid;
    D.Entity = &Solid;
    D.Version = DwgR2000;
    D.ReadEntityData(C);
    EXPECT_FALSE(Solid.TextBlocks);
    EXPECT_EQ(C.Position(), Head + (At + 19) * 8);
    EXPECT_EQ(Solid.Data, FrXor(DwgAcisBinaryToText(Data.data(), At)));
    if (At == 1399) {
      EXPECT_NE(Solid.Data.find(FrXor("\x7F" "1390")), std::string::npos);
    }
  }
  {
    // No marker: the data ends with the object.
    dwgw::Bytes Data(3000, 17);
    dwgw::TBitWriter W;
    dwgw::WriteAcisBinary(W, Data);
    TByteReader Bytes(W.Data().data(), W.Data().size(), "acis");
    TdwgBitCursor C(Bytes, 0, 0, W.BitCount());
    Tdwg3dSolid D;
    TcdDXF3dSolid Solid;
    D.Entity = &Solid;
    D.Version = DwgR2000;
    D.ReadEntityData(C);
    EXPECT_EQ(Solid.Data.size(), 3000u * 2);
    EXPECT_EQ(C.BitsLeft(), 0u);
  }
}

TEST(DwgFrames, AcisBinaryTokens) {
  // The process's separator is a comma: the numbers keep their point.
  const char Was = FormatSettings.DecimalSeparator;
  FormatSettings.DecimalSeparator = ',';
  TScopeGuard Restore([Was] { FormatSettings.DecimalSeparator = Was; });
  const auto Text = [](const dwgw::Bytes& B) { return DwgAcisBinaryToText(B.data(), B.size()); };
  dwgw::Bytes Int;
  dwgw::AppendAcisInt(Int, 7);
  EXPECT_EQ(Text(Int), "\x7F" "7");
  EXPECT_EQ(Text({21, 2}), "\x7F" "periodic");
  EXPECT_EQ(Text({14, 8, 'i', 'n', 't', 'c', 'u', 'r', 'v', 'e', 21, 0, 21, 0}), "intcurve-\x7F" "full\x7F" "open");
  EXPECT_EQ(Text({21, 2, 21, 5}), "\x7F" "periodic\x7F" "periodic");
  dwgw::Bytes Real;
  dwgw::AppendAcisDouble(Real, 2.5);
  EXPECT_EQ(Text(Real), "\x7F" "2.5");
  EXPECT_EQ(Text({12, 3, 0, 0, 0, 15, 16, 17}), "\x7F$3\x7F{\x7F}\x7F#");
  EXPECT_EQ(Text({7, 3, 'a', 'b', 'c', 13, 2, 'x', 'y'}), "\x7F" "3\x7F" "abcxy");
  // A value passing the end ends the text.
  EXPECT_EQ(Text({15, 4, 1, 2}), "\x7F{");
  EXPECT_EQ(Text({17, 7, 200, 'a'}), "\x7F#");
  EXPECT_EQ(Text({19, 0, 0, 0}), "");
}

// Solids and bodies keep the layer of their handles: on a switched-off
// layer they are hidden with it.
TEST(DwgFrames, SolidKeepsItsLayer) {
  dwgtest::TScopedRow Layers(51, dwgtest::Row<TFrLayer, TcdDXFLayer>());
  for (int Version : {5, 6}) {
    SCOPED_TRACE(FrTag(Version));
    dwgw::TFileWriter W(FrTag(Version));
    dwgw::TEntityCommon C;
    C.Layer = 0x20;
    W.Objects.push_back(FrLayerObject(0x20, "L1"));
    W.Objects.push_back(FrLayerObject(0x21, "OFF", true));
    W.Objects.push_back(dwgw::EntityObject(Version, 0x44, 38, C, [](dwgw::TBitWriter& B) {
      dwgw::WriteAcisTextBlocks(B, {"solid $-1 #"});
    }));
    C.Layer = 0x21;
    for (int Type : {37, 39})
      W.Objects.push_back(dwgw::EntityObject(Version, static_cast<uint32_t>(0x45 + Type), Type, C, [](dwgw::TBitWriter& B) {
        dwgw::WriteAcisTextBlocks(B, {"body $-1 #"});
      }));
    auto F = FrLoad(W);
    auto* S = dynamic_cast<TcdDXF3dSolid*>(F->ByHandle(0x44));
    ASSERT_NE(S, nullptr);
    ASSERT_NE(S->GetEntityLayer(), nullptr);
    EXPECT_EQ(S->GetEntityLayer()->Name(), "L1");
    EXPECT_TRUE(S->IsDisplayed());
    auto* R = dynamic_cast<TcdDXFRegion*>(F->ByHandle(0x45 + 37));
    auto* B = dynamic_cast<TcdDXFBody*>(F->ByHandle(0x45 + 39));
    ASSERT_NE(R, nullptr);
    ASSERT_NE(B, nullptr);
    EXPECT_FALSE(R->IsDisplayed());
    EXPECT_FALSE(B->IsDisplayed());
  }
}

// A proxy's graphics become its children with their layers and colours; its
// common data follows the graphics at their stated size, whatever the
// decoder read; a proxy its owner refuses is never resolved.
TEST(DwgFrames, ProxiesInAFile) {
  dwgtest::TScopedRow Layers(51, dwgtest::Row<TFrLayer, TcdDXFLayer>());
  for (int Version : {4, 5, 6}) {
    SCOPED_TRACE(FrTag(Version));
    dwgw::TFileWriter W(FrTag(Version));
    W.Objects.push_back(FrLayerObject(0x10, "0"));
    W.Objects.push_back(FrLayerObject(0x20, "P"));
    W.Objects.push_back(FrLayerObject(0x21, "Q"));
    dwgw::TProxyGraphicsWriter G;
    G.Color(3);
    G.Layer(2);
    G.Polyline({{0, 0, 0}, {4, 0, 0}});
    G.Polyline({{0, 0, 0}, {0, 4, 0}});
    dwgw::Bytes Graphics = G.Build();
    Graphics.insert(Graphics.end(), 37, 0xFF);  // past the chunks, inside the stated size
    dwgw::TEntityCommon C;
    C.Layer = 0x20;
    C.Color = 5;
    W.Objects.push_back(dwgw::ProxyObject(Version, 0x50, C, Graphics));
    // Owned by a layer: refused.
    dwgw::TEntityCommon Stray = C;
    Stray.Mode = 0;
    Stray.Owner = 0x21;
    W.Objects.push_back(dwgw::ProxyObject(Version, 0x51, Stray, G.Build()));
    auto F = FrLoad(W);
    auto* P = dynamic_cast<TcdDXFProxy*>(F->ByHandle(0x50));
    ASSERT_NE(P, nullptr);
    EXPECT_EQ(P->GetColorCode(), TcdDXFConverter::ColorFromIndex(5));
    ASSERT_NE(P->GetEntityLayer(), nullptr);
    EXPECT_EQ(P->GetEntityLayer()->Name(), "P");
    ASSERT_EQ(P->Children.size(), 2u);
    EXPECT_EQ(P->Children[0]->GetColorCode(), TcdDXFConverter::ColorFromIndex(3));
    EXPECT_EQ(P->Children[0]->GetEntityLayer()->Name(), "Q");
    EXPECT_EQ(P->Children[1]->GetColorCode(), TcdDXFConverter::ColorFromIndex(5));
    EXPECT_EQ(P->Children[1]->GetEntityLayer()->Name(), "P");
    TCADBox3D Box;
    P->GetEntityBox(Box);
    EXPECT_DOUBLE_EQ(Box.x2, 4.0);
    EXPECT_DOUBLE_EQ(Box.y1, 4.0);
    EXPECT_EQ(F->ByHandle(0x51), nullptr);
  }
}

// The writer's drawing of one of each: it reads as written and seeds the
// fuzzer (SURVEY_UPDATE_DWG_SEEDS=1 writes the seeds anew).
TEST(DwgFrames, FrameSamplesReadAndSeedTheFuzzer) {
  for (const char* Tag : {"AC1012", "AC1014", "AC1015"}) {
    SCOPED_TRACE(Tag);
    const dwgw::Bytes Sample = dwgw::FrameSampleFile(Tag);
    TcdDWGConverter C;
    TMemoryStream S;
    S.WriteBuffer(Sample.data(), static_cast<Int64>(Sample.size()));
    S.SetPosition(0);
    LoadDwgStream(C, &S, Tag);
    // Its solid and region hold placeholder text: counted as drawing nothing.
    for (const TcdLoadNote& N : C.LoadNotes().Items())
      if (N.Kind != CADNoteMissingFont && N.Kind != CADNoteUnreadableSolid) ADD_FAILURE() << DwgNoteText(N);
    const TcdLoadNote* Unreadable = C.LoadNotes().Find(CADNoteUnreadableSolid);
    ASSERT_NE(Unreadable, nullptr);
    EXPECT_EQ(Unreadable->Count, 2);
    std::string Kinds;
    for (Integer H = 0x40; H <= 0x47; ++H)
      if (TcdDXFEntity* E = FrFindByHandle(C, H)) Kinds += std::string(E->ClassName()) + " ";
    for (const char* Kind : {"TcdDXFViewport", "TcdDXFImageEnt", "TcdDXFOle2Frame", "TcdDXF3dSolid", "TcdDXFRegion",
                             "TcdDXFProxy"})
      EXPECT_NE(Kinds.find(Kind), std::string::npos) << Kind << " not in " << Kinds;
    // Painted as a picture: the model and the paper layout.
    TcdDWGImage Picture;
    dwgdraw::LoadPicture(Picture, Sample, false);
    TBitmap Bitmap(64, 64);
    Picture.PaintInRect(Bitmap.Canvas(), TRect{0, 0, 64, 64});
    dwgdraw::ExpectSeed(dwgdraw::SeedCorpus() / (std::string("writer_frames_") + Tag + ".dwg"), Sample);
  }
}

// With the drawing's own records: a layout of the paper-space block header,
// solids on their layers (hidden on a switched-off one; their placeholder
// text is noted as holding nothing to draw), a proxy whose graphics name
// layers by index.
TEST(DwgFrames, WithTheDrawingsRecords) {
  for (int V = 4; V <= 6; ++V) {
    SCOPED_TRACE(FrTag(V));
    dwgw::TLayerRecord Zero, L1, Off;
    L1.Name = "L1";
    Off.Name = "OFF";
    Off.FlagsValue = V >= 6 ? 679 : 7;
    dwgw::TBlockHeader Paper;
    Paper.Name = "*PAPER_SPACE";
    Paper.BlockEntity = 0x61;
    Paper.FirstEntity = Paper.LastEntity = 0x64;
    dwgw::TLayoutValues Plan;
    Plan.Name = "Plan";
    Plan.Block = 0x60;
    dwgw::TEntityCommon OnL1, OnOff;
    OnL1.Layer = 0x11;
    OnOff.Layer = 0x12;
    dwgw::TProxyGraphicsWriter G;
    G.Layer(2);
    G.Polyline({{0, 0, 0}, {1, 0, 0}});
    G.Layer(0);
    G.Polyline({{0, 0, 0}, {0, 1, 0}});
    G.Polyline({{0, 0, 0}, {1, 1, 0}});
    const auto D = dwgdraw::Load(
        V, {dwgw::LayerObject(V, 0x10, Zero), dwgw::LayerObject(V, 0x11, L1), dwgw::LayerObject(V, 0x12, Off),
            dwgw::BlockHeaderObject(V, 0x60, Paper), dwgw::BlockBeginObject(V, 0x61, 0x60, "*PAPER_SPACE"),
            dwgw::LayoutObject(V, 0x62, Plan), dwgdraw::Line(V, 0x64, 0x11, 0x60),
            dwgw::EntityObject(V, 0x70, 38, OnL1,
                               [](dwgw::TBitWriter& B) { dwgw::WriteAcisTextBlocks(B, {"solid $-1 #"}); }),
            dwgw::EntityObject(V, 0x71, 39, OnOff,
                               [](dwgw::TBitWriter& B) { dwgw::WriteAcisTextBlocks(B, {"body $-1 #"}); }),
            dwgw::ProxyObject(V, 0x72, OnL1, G.Build())});
    // The solid and the body hold no edge to draw: counted, and nothing else.
    for (const TcdLoadNote& N : D->Converter.LoadNotes().Items())
      if (N.Kind != CADNoteUnreadableSolid) ADD_FAILURE() << DwgNoteText(N);
    const TcdLoadNote* Unreadable = D->Converter.LoadNotes().Find(CADNoteUnreadableSolid);
    ASSERT_NE(Unreadable, nullptr);
    EXPECT_EQ(Unreadable->Count, 2);
    TcdDXFLayout* Sheet = nullptr;
    for (Integer K = 0; K < D->Converter.LayoutCount(); ++K)
      if (D->Converter.LayoutAt(K)->Name() == "Plan") Sheet = D->Converter.LayoutAt(K);
    ASSERT_NE(Sheet, nullptr);
    ASSERT_NE(Sheet->BlockIfAny(), nullptr);
    EXPECT_EQ(Sheet->BlockIfAny(), D->ByHandle(0x60));
    EXPECT_EQ(Sheet->CountChildEntities(), 1);
    auto* Solid = dynamic_cast<TcdDXF3dSolid*>(D->ByHandle(0x70));
    ASSERT_NE(Solid, nullptr);
    ASSERT_NE(Solid->GetEntityLayer(), nullptr);
    EXPECT_EQ(Solid->GetEntityLayer()->Name(), "L1");
    EXPECT_TRUE(Solid->IsDisplayed());
    auto* Body = dynamic_cast<TcdDXFBody*>(D->ByHandle(0x71));
    ASSERT_NE(Body, nullptr);
    EXPECT_FALSE(Body->IsDisplayed());
    auto* Proxy = dynamic_cast<TcdDXFProxy*>(D->ByHandle(0x72));
    ASSERT_NE(Proxy, nullptr);
    ASSERT_EQ(Proxy->Children.size(), 3u);
    EXPECT_EQ(Proxy->Children[0]->GetEntityLayer()->Name(), "OFF");
    EXPECT_FALSE(Proxy->Children[0]->IsDisplayed());
    EXPECT_EQ(Proxy->Children[1]->GetEntityLayer()->Name(), "0");
    EXPECT_EQ(Proxy->Children[2]->GetEntityLayer()->Name(), "L1");
  }
}

// The installed drawings (AC1015): their paper layout "Layout1" holds the
// sheet's viewport and one onto the model, the latter with the values its
// DXF twin gives (the twin keeps the view in the extended data).
TEST(DwgFrames, RealFilesKeepTheirPaperLayoutAndViewports) {
  for (const char* Name : {"b16step1", "b16step3", "b16step5"}) {
    SCOPED_TRACE(Name);
    const std::string Path = std::string("/usr/share/z88/") + Name + ".dwg";
    if (!std::filesystem::exists(Path)) GTEST_SKIP() << "z88-data is not installed";
    TcdDWGConverter C;
    LoadDwgFile(C, Path);
    EXPECT_EQ(C.LoadNotes().Find(DwgNoteUnreadable), nullptr);
    TcdDXFLayout* Sheet = nullptr;
    for (Integer K = 1; K < C.LayoutCount(); ++K)
      if (C.LayoutAt(K)->Name() == "Layout1") Sheet = C.LayoutAt(K);
    ASSERT_NE(Sheet, nullptr);
    EXPECT_EQ(Sheet->PlotSettings.PlotFlags, 688);
    EXPECT_EQ(Sheet->PlotSettings.PaperUnits, 1);
    ASSERT_NE(Sheet->BlockIfAny(), nullptr);
    TcdDXFViewport* Frame = nullptr;
    TcdDXFViewport* View = nullptr;
    for (Integer K = 0; K < Sheet->CountChildEntities(); ++K)
      if (auto* V = dynamic_cast<TcdDXFViewport*>(Sheet->ChildEntityAt(K)))
        (V->GetEntityHandle() == 0x22 ? Frame : View) = V;
    ASSERT_NE(Frame, nullptr);
    ASSERT_NE(View, nullptr);
    EXPECT_EQ(View->GetEntityHandle(), 0x64);
    // The sheet's own viewport covers the sheet from its origin (the twin's,
    // saved apart, is a little smaller).
    EXPECT_NEAR(Frame->Center.x, Frame->Width / 2, 1e-3);
    EXPECT_NEAR(Frame->Center.y, Frame->Height / 2, 1e-3);
    EXPECT_GT(Frame->Width, 420.0f);
    EXPECT_EQ(View->Center, (TCADPoint3D{210, 148.5, 0}));
    EXPECT_FLOAT_EQ(View->Width, 420.0f);
    EXPECT_FLOAT_EQ(View->Height, 297.0f);
    EXPECT_NEAR(View->ViewHeight, 89.701658, 1e-4);
    EXPECT_NEAR(View->ViewCenter.x, 158.308527, 1e-6);
    EXPECT_NEAR(View->ViewCenter.y, 158.345304, 1e-6);
    EXPECT_EQ(View->ViewDirection, (TCADPoint3D{0, 0, 1}));
    EXPECT_FLOAT_EQ(View->TwistAngle, 0.0f);
    ASSERT_NE(View->GetEntityLayer(), nullptr);
    EXPECT_EQ(View->GetEntityLayer()->Name(), "VIEWPORT");
    EXPECT_EQ(View->ClipEntity, nullptr);
  }
}

namespace {

using TFrFields = std::function<void(dwgw::TBitWriter&)>;

// The decoder alone at AC1018 (7) and AC1021 (8), until whole files of those
// versions can be made: its fields, the handles where the object's size (7)
// or the handle stream (8) says, AC1021 texts in the string stream after them.
struct TFrStub {
  TcdDWGConverter Drawing;
  dwgw::Bytes Data;
  std::unique_ptr<TByteReader> Bytes;
};

void FrDecodeAlone(TdwgObject& D, TcdDXFEntity& Model, TFrStub& Stub, int Version, const TFrFields& Fields,
                   const TFrFields& Handles, const std::vector<std::u16string>& Strings = {}) {
  dwgw::TBitWriter W;
  Fields(W);
  const size_t HandleStart = W.BitCount();
  Handles(W);
  const size_t StringStart = W.BitCount();
  for (const std::u16string& S : Strings) W.TU(S);
  const size_t End = W.BitCount();
  Stub.Data = W.Data();
  Stub.Bytes = std::make_unique<TByteReader>(Stub.Data.data(), Stub.Data.size(), "stub");
  TdwgBitCursor C(*Stub.Bytes, 0, 0, End);
  D.Entity = &Model;
  D.Version = static_cast<Byte>(Version);
  D.Handle = 0x100;
  D.Converter = &Stub.Drawing;
  D.ObjectEndPos = End;
  if (Version <= 7) D.SetDataSizeBits(HandleStart);
  D.HandleStreamPos = HandleStart;
  D.StringStreamPos = StringStart;
  D.ReadObject(C);
}

}  // namespace

TEST(DwgFrames, DecodersOfLaterVersions) {
  for (int V : {7, 8}) {
    SCOPED_TRACE("version index " + std::to_string(V));
    {
      dwgw::TEntityCommon C;
      C.Mode = 1;
      C.Layer = 0x20;
      dwgw::TViewportValues Vp;
      Vp.Center[0] = 5;
      Vp.Twist = 3.14159265358979323846;
      Vp.ViewHeight = 12;
      Vp.ViewCenter[0] = 1;
      Vp.ViewCenter[1] = 2;
      Vp.StatusFlags = 3;
      Vp.FrozenLayers = {0x21, 0x22};
      Vp.ClipBoundary = 0x33;
      TdwgViewport D;
      TcdDXFViewport M;
      TFrStub Stub;
      FrDecodeAlone(
          D, M, Stub, V,
          [&](dwgw::TBitWriter& W) {
            dwgw::WriteEntityFields(W, V, C, [&](dwgw::TBitWriter& B) { dwgw::WriteViewportFields(B, V, Vp); });
          },
          [&](dwgw::TBitWriter& W) {
            dwgw::WriteEntityHandles(W, V, C, [&](dwgw::TBitWriter& B) { dwgw::WriteViewportHandles(B, V, Vp); });
          },
          {u"monochrome.ctb"});
      EXPECT_EQ(M.Center, (TCADPoint3D{5, 0, 0}));
      EXPECT_FLOAT_EQ(M.TwistAngle, 180.0f);
      EXPECT_FLOAT_EQ(M.ViewHeight, 12.0f);
      EXPECT_EQ(M.ViewCenter, (TCADPoint3D{1, 2, 0}));
      EXPECT_EQ(M.StatusFlags, 3);
      EXPECT_EQ(M.FrozenLayers, (std::vector<Integer>{0x21, 0x22}));
      EXPECT_EQ(M.ClipBoundaryHandle, 0x33);
      EXPECT_EQ(D.LayerHandle, 0x20u);
    }
    {
      dwgw::TLayoutValues L;
      L.Name = "Sheet";
      L.Block = 0x30;
      L.PaperUnits = 1;
      L.StandardScaleType = 4;
      L.DrawingUnits = 20;
      const dwgw::TObject O = dwgw::LayoutObject(V, 0x31, L);
      TdwgLayout D;
      TcdDXFLayout M;
      TFrStub Stub;
      std::vector<std::u16string> Strings;
      if (V >= 8) Strings = {u"", u"none_device", u"ISO_A4", u"", u"Sheet"};
      FrDecodeAlone(D, M, Stub, V, O.Body, O.Handles, Strings);
      EXPECT_EQ(M.Name(), "Sheet");
      EXPECT_EQ(D.BlockRef, 0x30u);
      EXPECT_EQ(D.PlotSettings.PaperUnits, 1);
      EXPECT_EQ(D.PlotSettings.StandardScaleType, 4);
      EXPECT_EQ(D.PlotSettings.ScaleDenominator, 20.0);
    }
    {
      dwgw::TEntityCommon C;
      C.Layer = 0x20;
      dwgw::TProxyGraphicsWriter G;
      G.Polyline({{0, 0, 0}, {1, 1, 0}});
      C.Graphics = G.Build();
      C.Graphics.push_back(0x77);  // inside the stated size, after the chunks
      TdwgProxy D;
      TcdDXFProxy M;
      TFrStub Stub;
      FrDecodeAlone(
          D, M, Stub, V,
          [&](dwgw::TBitWriter& W) {
            dwgw::WriteEntityFields(W, V, C, [](dwgw::TBitWriter& B) {
              B.BL(498);
              B.BL(0);
            });
          },
          [&](dwgw::TBitWriter& W) { dwgw::WriteEntityHandles(W, V, C, nullptr); });
      EXPECT_EQ(M.Children.size(), 1u);
      EXPECT_EQ(D.LayerHandle, 0x20u);
    }
    {
      dwgw::TEntityCommon C;
      dwgw::TImageValues Im;
      Im.Definition = 0x42;
      Im.ClipType = 2;
      Im.Clip.assign(5, {3, 4});
      TdwgImageEnt D;
      TcdDXFImageEnt M;
      TFrStub Stub;
      FrDecodeAlone(
          D, M, Stub, V,
          [&](dwgw::TBitWriter& W) {
            dwgw::WriteEntityFields(W, V, C, [&](dwgw::TBitWriter& B) { dwgw::WriteImageFields(B, Im); });
          },
          [&](dwgw::TBitWriter& W) {
            dwgw::WriteEntityHandles(W, V, C, [&](dwgw::TBitWriter& B) { dwgw::WriteImageHandles(B, Im); });
          });
      EXPECT_EQ(M.ImageDefHandle, 0x42);
      EXPECT_EQ(D.FieldsEnd, D.HandlesStart);
    }
  }
}

// A proxy inside a block counts for the block's box as soon as the block is
// finished: a reference to the block shows it and the extents hold it.
TEST(DwgFrames, ProxyInABlockCountsForItsReferences) {
  for (int V = 4; V <= 6; ++V) {
    SCOPED_TRACE(FrTag(V));
    dwgw::TBlockHeader Block;
    Block.Name = "CUSTOM";
    Block.BlockEntity = 0x61;
    Block.FirstEntity = Block.LastEntity = 0x62;
    dwgw::TProxyGraphicsWriter G;
    G.Polyline({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}});
    dwgw::TEntityCommon Owned;
    Owned.Mode = 0;
    Owned.Owner = 0x60;
    dwgw::TInsertRecord Insert;
    Insert.Block = 0x60;
    Insert.Base = {100, 200, 0};
    const auto D = dwgdraw::Load(
        V, {dwgw::LayerObject(V, 0x10, dwgw::TLayerRecord()), dwgw::BlockHeaderObject(V, 0x60, Block),
            dwgw::BlockBeginObject(V, 0x61, 0x60, "CUSTOM"), dwgw::ProxyObject(V, 0x62, Owned, G.Build()),
            dwgw::InsertObject(V, 0x70, Insert)});
    for (const TcdLoadNote& N : D->Converter.LoadNotes().Items()) ADD_FAILURE() << DwgNoteText(N);
    auto* B = dynamic_cast<TcdDXFBlock*>(D->ByHandle(0x60));
    ASSERT_NE(B, nullptr);
    ASSERT_EQ(B->CountChildEntities(), 1);
    TCADBox3D Box;
    B->GetEntityBox(Box);
    EXPECT_DOUBLE_EQ(Box.x2, 4.0);
    EXPECT_DOUBLE_EQ(Box.y1, 3.0);
    TcdDXFEntity* I = D->ByHandle(0x70);
    ASSERT_NE(I, nullptr);
    I->GetEntityBox(Box);
    EXPECT_DOUBLE_EQ(Box.x2, 104.0);
    EXPECT_DOUBLE_EQ(Box.y1, 203.0);
  }
}
