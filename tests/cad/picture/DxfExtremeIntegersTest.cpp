// Numbers at the ends of their types in the groups a drawing's reader
// takes as counts, indices and flags: each drawing is read, painted and
// recorded as the map records a background. A face number of -2^31 once
// ended every paint (its negation has no value); the table holds every
// such group of the entity kinds read, so that a sanitizer build runs each
// through the arithmetic it meets. A mesh of frame control vertices with
// one vertex that is no number is drawn as its twin of surface vertices.
#include "cad/io/DXF.h"
#include "cad/model/entities/DXFCurves.h"
#include "cad/picture/DWGImage.h"
#include "cad/picture/DXFImage.h"
#include "platform/graphics/Graphics.h"
#include "tests/cad/io/DxfGroupWriter.h"
#include "tests/cad/picture/DwgPictureSupport.h"
#include "tests/cad/picture/DxfPictureSupport.h"
#include "tests/support/CpuTime.h"
#include "tests/support/dwg/DwgWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Read, painted on a bitmap and recorded as the map does: the drawing's
// box (finite or empty) and the pixels the paint inked.
struct TDrawn {
  std::unique_ptr<TcdDXFImage> Image;
  std::unique_ptr<TBitmap> Bitmap;
  long Inked = 0;
};

void PaintAndRecord(TDrawn& D) {
  D.Image->PaintInRect(D.Bitmap->Canvas(), TRect{0, 0, 100, 100});
  D.Inked = InkedPixels(*D.Bitmap);
  std::unique_ptr<TMetafile> Meta = ExportAsTheMap(*D.Image);
  EXPECT_NE(Meta, nullptr);
  const TCADBox3D& B = D.Image->DrawingBox;
  if (!(B.x1 > B.x2)) {
    EXPECT_TRUE(std::isfinite(B.x1) && std::isfinite(B.x2) && std::isfinite(B.y1) && std::isfinite(B.y2))
        << B.x1 << " " << B.y2 << " - " << B.x2 << " " << B.y1;
  }
}

TDrawn LoadPaintRecord(const std::string& Text) {
  TDrawn D{PictureOfDxfText(Text), std::make_unique<TBitmap>(101, 101), 0};
  PaintAndRecord(D);
  return D;
}

// The same, then each sheet that holds something as a user shows it (its
// viewports show the model at their own scale); the model's paint is kept.
TDrawn LoadPaintRecordEachLayout(const std::string& Text) {
  TDrawn D = LoadPaintRecord(Text);
  TcdDXFConverter* C = D.Image->Converter();
  for (Integer L = 0; L < C->LayoutCount(); ++L) {
    TcdDXFLayout* Sheet = C->LayoutAt(L);
    if (Sheet->IsModel() || !Sheet->BlockIfAny() || Sheet->BlockIfAny()->CountChildEntities() == 0) continue;
    D.Image->SetCurrentLayout(Sheet);
    TDrawn Shown{nullptr, std::make_unique<TBitmap>(101, 101), 0};
    Shown.Image.reset(D.Image.release());
    PaintAndRecord(Shown);
    D.Image.reset(Shown.Image.release());
  }
  return D;
}

long PixelsUnlike(TBitmap& A, TBitmap& B) {
  long Differ = 0;
  for (Integer Y = 0; Y < A.Height(); ++Y)
    for (Integer X = 0; X < A.Width(); ++X) Differ += A.Canvas()->Pixels(X, Y) != B.Canvas()->Pixels(X, Y);
  return Differ;
}

std::string EveryReplaced(std::string Text, const std::string& From, const std::string& To) {
  for (size_t At = Text.find(From); At != std::string::npos; At = Text.find(From, At + To.size()))
    Text.replace(At, From.size(), To);
  return Text;
}

// The finding's 3 x 3 grid of vertices and a face record (1, -2^31, 5, 4),
// with -2^31 in each of the four groups in turn: the corner of that number
// is left out as any number out of range is, the other three drawn.
TEST(DxfExtremeIntegers, PolyfaceFaceOfMinusTwoToThe31IsLeftOut) {
  const std::string Finding = CadFixtureText("polyface_face_int_min.dxf");
  const std::string Face = "71\n1\n72\n-2147483648\n73\n5\n74\n4\n";
  ASSERT_NE(Finding.find(Face), std::string::npos);
  const std::string Twin = EveryReplaced(Finding, Face, "71\n1\n73\n5\n74\n4\n");
  TDrawn Right = LoadPaintRecord(Twin);
  EXPECT_GT(Right.Inked, 0);
  const char* Faces[] = {"71\n1\n72\n-2147483648\n73\n5\n74\n4\n", "71\n-2147483648\n72\n1\n73\n5\n74\n4\n",
                         "71\n1\n72\n5\n73\n-2147483648\n74\n4\n", "71\n1\n72\n5\n73\n4\n74\n-2147483648\n"};
  for (const char* F : Faces) {
    SCOPED_TRACE(F);
    TDrawn Drawn = LoadPaintRecord(EveryReplaced(Finding, Face, F));
    auto* P = dynamic_cast<TcdDXFPolyline*>(Drawn.Image->Converter()->ModelLayout()->Block()->Children()[0].get());
    ASSERT_NE(P, nullptr);
    EXPECT_TRUE(P->IsPolyfaceMesh());
    EXPECT_EQ(P->FaceIndices().size(), 4u);
    // The triangle 1, 5, 4 whichever slot held the number.
    EXPECT_EQ(PixelsUnlike(*Drawn.Bitmap, *Right.Bitmap), 0);
  }
}

// The handles of a polyline that owns its vertices First..Last, its
// SEQEND after them.
std::function<void(dwgw::TBitWriter&)> OwnerHandles(uint32_t First, uint32_t Last) {
  return [First, Last](dwgw::TBitWriter& B) {
    B.H(4, First);
    B.H(4, Last);
    B.H(3, Last + 1);
  };
}

// A vertex's common data: owned by its polyline.
dwgw::TEntityCommon OwnedBy(uint32_t Owner) {
  dwgw::TEntityCommon Owned;
  Owned.Mode = 0;
  Owned.Owner = Owner;
  return Owned;
}

// A binary drawing's polyface mesh (three vertices, one face record) takes
// its face numbers as shorts into the same face list: a number at either
// end of a short, in any slot, is left out as the DXF one is.
dwgw::Bytes PolyfaceDwg(const std::vector<int>& Face) {
  dwgw::TFileWriter W("AC1015");
  const int V = W.Version();
  const uint32_t Mesh = 0x40, First = Mesh + 1, Last = Mesh + 4;
  W.Objects.push_back(dwgw::EntityObject(
      V, Mesh, 29, dwgw::TEntityCommon{},
      [](dwgw::TBitWriter& B) {
        B.BS(3);
        B.BS(1);
      },
      OwnerHandles(First, Last)));
  const dwgw::TEntityCommon Owned = OwnedBy(Mesh);
  const double Corners[3][2] = {{10, 10}, {90, 10}, {50, 90}};
  for (uint32_t K = 0; K < 3; ++K)
    W.Objects.push_back(dwgw::EntityObject(V, First + K, 13, Owned, [&Corners, K](dwgw::TBitWriter& B) {
      B.RC(192);
      B.BD3(Corners[K][0], Corners[K][1], 0);
    }));
  W.Objects.push_back(dwgw::EntityObject(V, Last, 14, Owned, [Face](dwgw::TBitWriter& B) {
    for (const int N : Face) B.BS(N);
  }));
  return W.Build();
}

// A binary drawing's polygon mesh of four vertices whose counts and
// densities (shorts) are M, N, MD and ND.
dwgw::Bytes MeshDwg(int M, int N, int MD, int ND) {
  dwgw::TFileWriter W("AC1015");
  const int V = W.Version();
  const uint32_t Mesh = 0x40, First = Mesh + 1, Last = Mesh + 4;
  W.Objects.push_back(dwgw::EntityObject(
      V, Mesh, 30, dwgw::TEntityCommon{},
      [=](dwgw::TBitWriter& B) {
        for (const int Value : {16, 0, M, N, MD, ND}) B.BS(Value);
      },
      OwnerHandles(First, Last)));
  const dwgw::TEntityCommon Owned = OwnedBy(Mesh);
  for (uint32_t K = 0; K < 4; ++K)
    W.Objects.push_back(dwgw::EntityObject(V, First + K, 12, Owned, [K](dwgw::TBitWriter& B) {
      B.RC(64);
      B.BD3(10 + 80 * (K % 2), 10 + 80 * (K / 2), 0);
    }));
  return W.Build();
}

TEST(DxfExtremeIntegers, BinaryMeshNumbersAtTheEndsOfAShort) {
  auto Drawn = [](const std::vector<int>& Face) {
    TDrawn D{std::make_unique<TcdDWGImage>(), std::make_unique<TBitmap>(101, 101), 0};
    dwgdraw::LoadPicture(static_cast<TcdDWGImage&>(*D.Image), PolyfaceDwg(Face), false);
    D.Image->PaintInRect(D.Bitmap->Canvas(), TRect{0, 0, 100, 100});
    D.Inked = InkedPixels(*D.Bitmap);
    EXPECT_NE(ExportAsTheMap(*D.Image), nullptr);
    return D;
  };
  TDrawn Right = Drawn({1, 2, 3, 0});
  EXPECT_GT(Right.Inked, 100);
  for (const int Extreme : {-32768, 32767, -4, 4}) {
    for (size_t Slot = 0; Slot < 4; ++Slot) {
      SCOPED_TRACE(std::to_string(Extreme) + " in slot " + std::to_string(Slot));
      std::vector<int> Face{1, 2, 3};
      Face.insert(Face.begin() + static_cast<std::ptrdiff_t>(Slot), Extreme);
      TDrawn D = Drawn(Face);
      EXPECT_EQ(PixelsUnlike(*D.Bitmap, *Right.Bitmap), 0);
    }
  }
  // The polygon mesh's counts and densities at the ends of a short: its
  // four vertices are drawn whatever the counts say.
  for (const int Extreme : {-32768, 32767, -1, 256}) {
    for (int Slot = 0; Slot < 4; ++Slot) {
      SCOPED_TRACE("mesh count " + std::to_string(Slot) + " = " + std::to_string(Extreme));
      int Counts[4] = {2, 2, 0, 0};
      Counts[Slot] = Extreme;
      TDrawn D{std::make_unique<TcdDWGImage>(), std::make_unique<TBitmap>(101, 101), 0};
      dwgdraw::LoadPicture(static_cast<TcdDWGImage&>(*D.Image), MeshDwg(Counts[0], Counts[1], Counts[2], Counts[3]),
                           false);
      PaintAndRecord(D);
      EXPECT_GT(D.Inked, 100);
    }
  }
}

// The finding: a 3 x 3 mesh whose vertices all carry the frame control
// flag, one of them at x NaN. Written with the surface flag its other eight
// vertices are drawn and the ninth is left out with a note; so it is here,
// the box and every pixel as that twin's.
TEST(DxfExtremeIntegers, MeshOfFrameFlagsWithAVertexOfNoNumberDrawsAsItsSurfaceTwin) {
  const std::string Finding = CadFixtureText("mesh_flag16_nan_vertex.dxf");
  // The polyline's own 70 (16, a polygon mesh) stands before its 71.
  const std::string Twin = EveryReplaced(Finding, "70\n16\n0\nVERTEX", "70\n64\n0\nVERTEX");
  ASSERT_NE(Twin, Finding);
  TDrawn Surface = LoadPaintRecord(EveryReplaced(Twin, "70\n16\n0\nSEQEND", "70\n64\n0\nSEQEND"));
  TDrawn Frame = LoadPaintRecord(Finding);
  EXPECT_GT(Surface.Inked, 100);
  for (TDrawn* D : {&Surface, &Frame}) {
    const TCADBox3D& B = D->Image->DrawingBox;
    EXPECT_NEAR(B.x1, 0, 1e-9);
    EXPECT_NEAR(B.x2, 20, 1e-9);
    EXPECT_NEAR(B.y2, 0, 1e-9);
    EXPECT_NEAR(B.y1, 20, 1e-9);
    const TcdLoadNote* Note = D->Image->Converter()->LoadNotes().Find(DxfNoteNonFiniteCoordinate);
    ASSERT_NE(Note, nullptr);
    EXPECT_EQ(Note->Count, 1);
    EXPECT_EQ(Note->FirstName, "VERTEX");
  }
  EXPECT_EQ(PixelsUnlike(*Frame.Bitmap, *Surface.Bitmap), 0);
}

// --- The table of extreme numbers ------------------------------------------------------------

// A drawing as whitespace-separated code and value pairs; a value "#N" is
// a probed integer whose usual value is N, "~X" a probed real (text values
// hold no blanks). A template that does not open its own header section
// stands in the entities section of a drawing framed by (0, 0) - (100, 100).
struct TTemplate {
  const char* Name;
  const char* Groups;
};

const TTemplate Templates[] = {
    {"common groups of a line", "0 LINE 8 0 60 #0 62 #1 370 #-1 420 #255 440 #0 10 10 20 10 11 90 21 90"},
    {"polyline", "0 POLYLINE 8 0 66 #1 70 #1 75 #0 40 0 41 0 "
                 "0 VERTEX 8 0 10 10 20 10 70 #0 0 VERTEX 8 0 10 90 20 10 70 #0 42 ~0.5 "
                 "0 VERTEX 8 0 10 50 20 90 70 #0 0 SEQEND"},
    {"polygon mesh", "0 POLYLINE 8 0 66 1 70 #16 71 #2 72 #2 73 #0 74 #0 75 #0 "
                     "0 VERTEX 8 0 10 10 20 10 70 #64 0 VERTEX 8 0 10 90 20 10 70 64 "
                     "0 VERTEX 8 0 10 10 20 90 70 64 0 VERTEX 8 0 10 90 20 90 70 #64 0 SEQEND"},
    {"polyface mesh", "0 POLYLINE 8 0 66 1 70 #64 71 #3 72 #1 "
                      "0 VERTEX 8 0 10 10 20 10 70 #192 0 VERTEX 8 0 10 90 20 10 70 192 "
                      "0 VERTEX 8 0 10 50 20 90 70 192 "
                      "0 VERTEX 8 0 10 0 20 0 70 #128 71 #1 72 #-2 73 #3 74 #0 0 SEQEND"},
    {"light-weight polyline", "0 LWPOLYLINE 8 0 90 #3 70 #1 43 ~0 10 10 20 10 42 ~0 10 90 20 10 10 50 20 90"},
    {"spline", "0 SPLINE 8 0 70 #8 71 #3 72 #8 73 #4 74 #0 "
               "40 0 40 0 40 0 40 0 40 1 40 1 40 1 40 1 "
               "10 10 20 10 10 30 20 90 10 70 20 90 10 90 20 10"},
    {"fitted spline", "0 SPLINE 8 0 70 #8 71 #3 72 #0 73 #0 74 #3 11 10 21 10 11 50 21 90 11 90 21 10"},
    {"solid hatch", "0 HATCH 8 0 2 SOLID 70 #1 71 #0 91 #1 92 #1 93 #4 "
                    "72 #1 10 10 20 10 11 90 21 10 72 1 10 90 20 10 11 90 21 90 "
                    "72 1 10 90 20 90 11 10 21 90 72 #1 10 10 20 90 11 10 21 10 97 #0 75 #0 76 #1 98 #0"},
    {"hatch of a polyline path", "0 HATCH 8 0 2 SOLID 70 1 71 0 91 1 92 #2 72 #1 73 #1 93 #3 "
                                 "10 10 20 10 42 ~0 10 90 20 10 10 50 20 90 97 #0 75 0 76 1"},
    {"hatch of arcs, ellipses and splines", "0 HATCH 8 0 2 SOLID 70 1 71 0 91 1 92 1 93 3 "
                                            "72 2 10 50 20 50 40 40 50 0 51 180 73 #1 "
                                            "72 3 10 50 20 50 11 40 21 0 40 0.5 50 180 51 360 73 #1 "
                                            "72 4 94 #3 73 #0 74 #0 95 #7 96 #4 "
                                            "40 0 40 0 40 0 40 0 40 1 40 1 40 1 10 10 20 50 10 30 20 10 "
                                            "10 70 20 10 10 90 20 50 97 0 75 0 76 1"},
    {"pattern hatch", "0 HATCH 8 0 2 ANSI31 70 #0 71 0 91 1 92 1 93 1 "
                      "72 2 10 50 20 50 40 40 50 0 51 360 73 1 97 0 75 #0 76 #1 52 ~0 41 ~1 77 #0 78 #1 "
                      "53 45 43 0 44 0 45 ~0 46 ~3 79 #2 49 ~2 49 ~-1 98 #0"},
    {"gradient hatch", "0 HATCH 8 0 2 SOLID 70 1 71 0 91 1 92 1 93 1 "
                       "72 2 10 50 20 50 40 40 50 0 51 360 73 1 97 0 75 0 76 1 98 0 "
                       "450 #1 451 #0 452 #0 453 #2 460 ~0 461 ~0 463 ~0 63 #5 421 #255 463 ~1 63 #2 421 #65280 "
                       "470 LINEAR"},
    {"text", "0 TEXT 8 0 10 10 20 10 40 ~10 1 TEXT 71 #0 72 #0 73 #0 11 50 21 50"},
    {"multiline text", "0 MTEXT 8 0 10 10 20 90 40 ~5 41 ~80 71 #1 72 #1 73 #1 44 ~1 90 #0 "
                       "1 A\\PB{\\H2x;C}\\S1^2;"},
    {"multiline text codes", "0 MTEXT 8 0 10 10 20 90 40 ~5 41 ~80 71 #1 1 "
                             "\\C-2147483648;A\\C4294967295;B\\c-1;C\\H-2147483648x;D\\H1e308;E\\W-1e308;F"
                             "\\Q2147483647;G\\T-2147483648;H\\A4294967295;I\\fA|b-1|i2147483647|c-2147483648|p65535;J"
                             "\\S-2147483648^2147483647;\\pi-2147483648,l4294967295,t-1e308;K\\U+FFFFFFFF\\M+5FFFF"},
    {"block, its inserts and attributes",
     "0 SECTION 2 HEADER 9 $ACADVER 1 AC1015 0 ENDSEC 0 SECTION 2 BLOCKS 0 BLOCK 8 0 2 B 70 #0 10 0 20 0 "
     "0 LINE 8 0 10 0 20 0 11 5 21 5 0 ATTDEF 8 0 10 0 20 0 40 2 1 A 2 T 70 #0 73 #0 74 #0 0 ENDBLK "
     "0 ENDSEC 0 SECTION 2 ENTITIES 0 INSERT 8 0 66 #1 2 B 10 10 20 10 70 #3 71 #3 44 ~10 45 ~10 "
     "0 ATTRIB 8 0 10 10 20 10 40 2 1 A 2 T 70 #0 71 #0 72 #0 74 #0 0 SEQEND 0 ENDSEC 0 EOF"},
    {"dimension", "0 DIMENSION 8 0 70 #1 71 #5 72 #1 10 10 20 50 13 10 23 10 14 90 24 10 "
                  "1001 ACAD 1000 DSTYLE 1002 { 1070 #271 1070 #2 1070 #277 1070 #2 1070 #272 1070 #4 "
                  "1070 #276 1070 #0 1070 #279 1070 #0 1070 #275 1070 #0 1070 #280 1070 #0 1070 #176 1071 #1 1002 }"},
    {"angular and radial dimensions", "0 DIMENSION 8 0 70 #2 10 50 20 50 13 10 23 10 14 90 24 10 15 50 25 50 "
                                      "16 50 26 90 0 DIMENSION 8 0 70 #4 10 50 20 50 15 90 25 50 40 ~10"},
    {"arc-length dimension", "0 ARC_DIMENSION 8 0 70 #5 70 #0 10 50 20 50 13 10 23 50 14 90 24 50 15 50 25 50"},
    {"leader", "0 LEADER 8 0 71 #1 72 #0 73 #3 74 #0 75 #0 76 #3 10 10 20 10 10 50 20 50 10 90 20 50"},
    {"ellipse and arc", "0 ELLIPSE 8 0 10 50 20 50 11 40 21 0 40 ~0.5 41 ~0 42 ~6.28 "
                        "0 ARC 8 0 10 50 20 50 40 30 50 ~0 51 ~270 0 CIRCLE 8 0 10 50 20 50 40 20"},
    {"3-D face and solid", "0 3DFACE 8 0 10 10 20 10 11 90 21 10 12 90 22 90 13 10 23 90 70 #15 "
                           "0 SOLID 8 0 10 10 20 10 11 90 21 10 12 10 22 90 13 90 23 90"},
    {"point", "0 POINT 8 0 10 50 20 50 39 ~0"},
    {"image", "0 IMAGE 8 0 90 #0 10 10 20 10 11 1 21 0 12 0 22 1 13 #80 23 #80 70 #7 280 #0 281 #50 282 #50 "
              "283 #0 71 #1 91 #2 14 -0.5 24 -0.5 14 79.5 24 79.5 340 1F"},
    {"viewport", "0 SECTION 2 HEADER 9 $ACADVER 1 AC1015 9 $TILEMODE 70 #0 0 ENDSEC 0 SECTION 2 ENTITIES "
                 "0 VIEWPORT 8 0 67 1 10 50 20 50 40 ~100 41 ~100 68 #1 69 #1 12 50 22 50 45 ~100 90 #0 "
                 "0 VIEWPORT 8 0 67 1 10 50 20 50 40 ~80 41 ~80 68 #2 69 #2 12 50 22 50 45 ~100 51 ~0 90 #0 "
                 "0 LINE 8 0 67 1 10 0 20 0 11 100 21 100 0 LINE 8 0 10 10 20 10 11 90 21 90 "
                 "0 CIRCLE 8 0 10 50 20 50 40 20 0 POINT 8 0 10 50 20 50 0 TEXT 8 0 10 10 20 10 40 10 1 T "
                 "0 HATCH 8 0 2 SOLID 70 1 71 0 91 1 92 1 93 1 72 2 10 50 20 50 40 40 50 0 51 360 73 1 97 0 "
                 "75 0 76 1 98 0 0 ENDSEC 0 EOF"},
    {"header", "0 SECTION 2 HEADER 9 $ACADVER 1 AC1015 9 $PDMODE 70 #3 9 $PDSIZE 40 ~5 9 $LTSCALE 40 ~1 "
               "9 $TILEMODE 70 #1 9 $DIMALT 70 #0 9 $MEASUREMENT 70 #1 9 $DIMSCALE 40 ~1 9 $DIMASZ 40 ~2 "
               "0 ENDSEC 0 SECTION 2 ENTITIES 0 POINT 8 0 10 50 20 50 0 POINT 8 0 10 10 20 10 "
               "0 LINE 8 0 6 DASHED 10 10 20 90 11 90 21 90 0 ENDSEC 0 EOF"},
    {"tables", "0 SECTION 2 HEADER 9 $ACADVER 1 AC1015 0 ENDSEC 0 SECTION 2 TABLES "
               "0 TABLE 2 VPORT 70 #1 0 VPORT 2 *ACTIVE 70 #0 72 #1000 12 50 22 50 40 ~100 41 ~1 0 ENDTAB "
               "0 TABLE 2 LTYPE 70 1 0 LTYPE 2 DASHED 70 #0 72 #65 73 #2 40 ~3 49 ~2 74 #0 49 ~-1 74 #2 75 #0 "
               "0 ENDTAB 0 TABLE 2 LAYER 70 1 0 LAYER 2 L 70 #0 62 #-7 6 DASHED 370 #-3 290 #1 0 ENDTAB "
               "0 TABLE 2 STYLE 70 1 0 STYLE 2 S 70 #0 71 #0 40 ~0 41 ~1 0 ENDTAB 0 ENDSEC "
               "0 SECTION 2 ENTITIES 0 LINE 8 L 10 10 20 10 11 90 21 90 0 TEXT 8 L 7 S 10 10 20 50 40 5 1 T "
               "0 ENDSEC 0 EOF"},
    {"layout", "0 SECTION 2 HEADER 9 $ACADVER 1 AC1015 0 ENDSEC 0 SECTION 2 OBJECTS 0 LAYOUT 5 A1 "
               "100 AcDbPlotSettings 70 #0 72 #1 75 #0 142 ~1 143 ~1 100 AcDbLayout 1 Layout1 70 #1 71 #1 "
               "0 ENDSEC 0 SECTION 2 ENTITIES 0 LINE 8 0 10 10 20 10 11 90 21 90 0 ENDSEC 0 EOF"},
};

const char* const ExtremeIntegers[] = {"-2147483648", "2147483647", "-1", "4294967295", "-32768", "32768",
                                       "65535", "0"};
const char* const ExtremeReals[] = {"1e308", "-1e308", "1e-300", "nan", "inf", "-inf", "2147483648", "-2147483649"};

struct TGroup {
  std::string Code, Value;
  bool Probed = false, Real = false;
};

std::vector<TGroup> GroupsOf(const char* Text) {
  std::vector<TGroup> Out;
  std::istringstream In(Text);
  std::string Code, Value;
  while (In >> Code >> Value) {
    TGroup G{Code, Value};
    if (Value.size() > 1 && (Value[0] == '#' || Value[0] == '~')) {
      G.Probed = true;
      G.Real = Value[0] == '~';
      G.Value = Value.substr(1);
    }
    Out.push_back(G);
  }
  return Out;
}

// The template's drawing, its Probe-th probed group holding Value.
std::string DrawingOf(const std::vector<TGroup>& Groups, size_t Probe, const std::string& Value) {
  std::string Text;
  size_t K = 0;
  for (const TGroup& G : Groups) {
    const bool Here = G.Probed && K++ == Probe;
    Text += G.Code + "\n" + (Here ? Value : G.Value) + "\n";
  }
  if (Text.starts_with("0\nSECTION\n")) return Text;
  return FramedDrawing([&Text](TDxfGroups& W) { W.Raw(Text); }, {}, {}, "AC1015");
}

TEST(DxfExtremeIntegers, EveryCountIndexAndFlagGroupLoadsPaintsAndRecords) {
  size_t Drawings = 0;
  for (const TTemplate& T : Templates) {
    const std::vector<TGroup> Groups = GroupsOf(T.Groups);
    // The template as it stands draws.
    {
      SCOPED_TRACE(T.Name);
      TDrawn Usual = LoadPaintRecordEachLayout(DrawingOf(Groups, SIZE_MAX, {}));
      EXPECT_TRUE(Usual.Image->Converter()->LoadNotes().Find(DxfNoteNonFiniteCoordinate) == nullptr);
    }
    size_t Probe = 0;
    for (const TGroup& G : Groups) {
      if (!G.Probed) continue;
      for (const char* V : G.Real ? std::vector<const char*>(std::begin(ExtremeReals), std::end(ExtremeReals))
                                  : std::vector<const char*>(std::begin(ExtremeIntegers), std::end(ExtremeIntegers))) {
        SCOPED_TRACE(std::string(T.Name) + ", group " + G.Code + " (probe " + std::to_string(Probe) + ") = " + V);
        // A refusal is a fault here too: each of these drawings is small.
        try {
          LoadPaintRecordEachLayout(DrawingOf(Groups, Probe, V));
        } catch (const std::exception& E) {
          ADD_FAILURE() << E.what();
        }
        ++Drawings;
      }
      ++Probe;
    }
  }
  EXPECT_GT(Drawings, 1500u);
}

// A sheet's viewport of a height at the end of a double or past an
// Integer, shown as a user shows the sheet: its frame reaches 2^28 rows
// beyond the picture, and its clip was made row by row over all of them
// (40 s and gigabytes a paint, beside 0.01 s for its twin of height 80).
TEST(DxfExtremeIntegers, ViewportFarTallerThanItsSheetCostsWhatItsTwinCosts) {
  auto Sheet = [](const char* Height) {
    return FramedDrawing(
        [Height](TDxfGroups& W) {
          W.G(0, "VIEWPORT").G(8, "0").G(67, "1").G(10, "50").G(20, "50").G(40, "100").G(41, "100").G(68, "1");
          W.G(69, "1").G(12, "50").G(22, "50").G(45, "100");
          W.G(0, "VIEWPORT").G(8, "0").G(67, "1").G(10, "50").G(20, "50").G(40, "80").G(41, Height).G(68, "2");
          W.G(69, "2").G(12, "50").G(22, "50").G(45, "100");
          W.G(0, "LINE").G(8, "0").G(67, "1").G(10, "0").G(20, "0").G(11, "100").G(21, "100");
          W.G(0, "CIRCLE").G(8, "0").G(10, "50").G(20, "50").G(40, "20");
        },
        {}, {}, "AC1015");
  };
  double Twin = 0;
  for (const char* Height : {"80", "-2147483649", "2147483648", "1e308", "-1e308"}) {
    SCOPED_TRACE(Height);
    const std::string Text = Sheet(Height);
    const double Seconds = CpuSecondsOf([&Text] {
      for (int K = 0; K < 3; ++K) LoadPaintRecordEachLayout(Text);
    });
    if (Twin == 0) Twin = Seconds;
    EXPECT_LT(Seconds, 3 * SanitizerRatioFactor * Twin + 0.05 * SanitizerCostFactor) << Twin;
  }
}

}  // namespace
