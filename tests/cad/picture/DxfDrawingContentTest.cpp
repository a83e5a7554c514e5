// What a drawing holds beyond its plain entities, read through the DXF
// reader and painted at one drawing unit per pixel: blocks defined after the
// references to them, dimensions that come without their block, multiple
// inserts, true colours, traces and the widths of heavy polylines.
#include "cad/io/DXF.h"
#include "cad/picture/DXFImage.h"
#include "cad/model/annotations/DXFAnnotations.h"
#include "cad/model/entities/DXFCurves.h"
#include "platform/classes/Streams.h"
#include "platform/graphics/Graphics.h"
#include "tests/cad/io/DxfGroupWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

std::string ContentFramed(const std::function<void(TDxfGroups&)>& Entities, const std::string& Tables = {},
                          const std::string& Blocks = {}) {
  return FramedDrawing(Entities, Tables, Blocks, "AC1018");
}

std::unique_ptr<TcdDXFImage> ContentPicture(const std::string& Text) {
  RegisterDXFImageClass();
  auto P = std::make_unique<TcdDXFImage>();
  TMemoryStream S;
  S.WriteBuffer(Text.data(), static_cast<Int64>(Text.size()));
  S.SetPosition(0);
  P->ReadPictureStream(&S);
  return P;
}

std::unique_ptr<TBitmap> ContentPaint(TcdDXFImage& P) {
  auto B = std::make_unique<TBitmap>(101, 101);
  P.PaintInRect(B->Canvas(), TRect{0, 0, 101, 101});
  return B;
}

// The pixel of the drawing point (X, Y).
TColor ContentAt(TBitmap& B, int X, int Y) { return B.Canvas()->Pixels(X, 100 - Y); }
bool ContentInk(TBitmap& B, int X, int Y) { return ContentAt(B, X, Y) != clWhite; }
bool ContentInkNear(TBitmap& B, int X, int Y) {
  for (int DY = -1; DY <= 1; ++DY)
    for (int DX = -1; DX <= 1; ++DX)
      if (ContentInk(B, X + DX, Y + DY)) return true;
  return false;
}

TcdDXFBlock* ContentModel(TcdDXFImage& P) { return P.Converter()->ModelLayout()->Block(); }

template <class T>
T* ContentEntity(TcdDXFImage& P, size_t Index) {
  auto& Children = ContentModel(P)->Children();
  return Index < Children.size() ? dynamic_cast<T*>(Children[Index].get()) : nullptr;
}

std::string ContentNum(double V) { return TDxfGroups::Num(V); }

void ContentLine(TDxfGroups& W, double X1, double Y1, double X2, double Y2) {
  W.G(0, "LINE").G(8, "0").G(10, ContentNum(X1)).G(20, ContentNum(Y1)).G(11, ContentNum(X2)).G(21, ContentNum(Y2));
}

}  // namespace

// A block that inserts a block defined after it keeps that content; a
// reference to a block that is nowhere is counted in the load notes.
TEST(DxfLateBlocks, ABlockInsertingALaterBlockKeepsItsContent) {
  TDxfGroups Blocks;
  Blocks.G(0, "BLOCK").G(2, "OUTER").G(70, "0").G(10, "0").G(20, "0");
  Blocks.G(0, "INSERT").G(8, "0").G(2, "INNER").G(10, "0").G(20, "0");
  Blocks.G(0, "ENDBLK");
  Blocks.G(0, "BLOCK").G(2, "INNER").G(70, "0").G(10, "0").G(20, "0");
  ContentLine(Blocks, 0, 0, 30, 0);
  Blocks.G(0, "ENDBLK");
  auto P = ContentPicture(ContentFramed(
      [](TDxfGroups& W) {
        W.G(0, "INSERT").G(8, "0").G(2, "OUTER").G(10, "20").G(20, "40");
        W.G(0, "INSERT").G(8, "0").G(2, "NOWHERE").G(10, "50").G(20, "50");
      },
      {}, Blocks.Text()));
  auto* Outer = ContentEntity<TcdDXFInsert>(*P, 2);
  ASSERT_NE(Outer, nullptr);
  TCADBox3D Box;
  Outer->GetEntityBox(Box);
  EXPECT_DOUBLE_EQ(Box.x1, 20);
  EXPECT_DOUBLE_EQ(Box.x2, 50);
  auto B = ContentPaint(*P);
  EXPECT_TRUE(ContentInk(*B, 35, 40)) << "the inner block's line";
  const TcdLoadNote* Missing = P->Converter()->LoadNotes().Find(CADNoteMissingBlock);
  ASSERT_NE(Missing, nullptr);
  EXPECT_EQ(Missing->Count, 1);
  EXPECT_EQ(Missing->FirstName, "NOWHERE");
}

// A rotated dimension without its block builds one once the drawing is
// read, and it is drawn: the dimension line and both extension lines.
TEST(DxfLateBlocks, ADimensionWithoutItsBlockIsBuiltAndDrawn) {
  auto P = ContentPicture(ContentFramed([](TDxfGroups& W) {
    W.G(0, "DIMENSION").G(8, "0").G(3, "STANDARD").G(70, "0");
    W.G(10, "80").G(20, "30").G(11, "50").G(21, "30").G(13, "20").G(23, "10").G(14, "80").G(24, "10");
  }));
  auto* Dim = ContentEntity<TcdDXFDimension>(*P, 2);
  ASSERT_NE(Dim, nullptr);
  ASSERT_NE(Dim->Block(), nullptr);
  EXPECT_EQ(Dim->GeneratedBlock(), Dim->Block());
  EXPECT_EQ(P->Converter()->LoadNotes().Find(CADNoteMissingBlock), nullptr);
  auto B = ContentPaint(*P);
  EXPECT_TRUE(ContentInkNear(*B, 30, 30)) << "dimension line";
  EXPECT_TRUE(ContentInkNear(*B, 20, 20)) << "first extension line";
  EXPECT_TRUE(ContentInkNear(*B, 80, 20)) << "second extension line";
  EXPECT_FALSE(ContentInkNear(*B, 50, 20));
}

// A multiple insert of 3 columns and 4 rows draws and measures all twelve
// cells; one past the cell bound draws its first rows and says so.
TEST(DxfMultipleInserts, EveryCellIsDrawnAndMeasured) {
  TDxfGroups Blocks;
  Blocks.G(0, "BLOCK").G(2, "CELL").G(70, "0").G(10, "0").G(20, "0");
  ContentLine(Blocks, 0, 0, 5, 0);
  Blocks.G(0, "ENDBLK");
  auto P = ContentPicture(ContentFramed(
      [](TDxfGroups& W) {
        W.G(0, "INSERT").G(8, "0").G(2, "CELL").G(10, "10").G(20, "10");
        W.G(70, "3").G(71, "4").G(44, "20").G(45, "15");
      },
      {}, Blocks.Text()));
  auto* Grid = ContentEntity<TcdDXFInsert>(*P, 2);
  ASSERT_NE(Grid, nullptr);
  EXPECT_EQ(Grid->Columns(), 3);
  EXPECT_EQ(Grid->Rows(), 4);
  TCADBox3D Box;
  Grid->GetEntityBox(Box);
  EXPECT_DOUBLE_EQ(Box.x1, 10);
  EXPECT_DOUBLE_EQ(Box.x2, 55);
  EXPECT_DOUBLE_EQ(Box.y2, 10);
  EXPECT_DOUBLE_EQ(Box.y1, 55);
  auto B = ContentPaint(*P);
  for (int Row = 0; Row < 4; ++Row)
    for (int Column = 0; Column < 3; ++Column)
      EXPECT_TRUE(ContentInk(*B, 12 + 20 * Column, 10 + 15 * Row)) << Column << " " << Row;
  EXPECT_FALSE(ContentInk(*B, 12, 70)) << "no fifth row";
  EXPECT_FALSE(ContentInk(*B, 72, 10)) << "no fourth column";
  EXPECT_EQ(P->Converter()->LoadNotes().Find(CADNoteInsertCells), nullptr);

  // 1000 x 1000 cells: the first 10 rows of 1000 are drawn and measured.
  auto Big = ContentPicture(ContentFramed(
      [](TDxfGroups& W) {
        W.G(0, "INSERT").G(8, "0").G(2, "CELL").G(10, "0").G(20, "0");
        W.G(70, "1000").G(71, "1000").G(44, "0.1").G(45, "1");
      },
      {}, Blocks.Text()));
  auto* Cut = ContentEntity<TcdDXFInsert>(*Big, 2);
  ASSERT_NE(Cut, nullptr);
  Cut->GetEntityBox(Box);
  EXPECT_DOUBLE_EQ(Box.y1, 9);
  const TcdLoadNote* Note = Big->Converter()->LoadNotes().Find(CADNoteInsertCells);
  ASSERT_NE(Note, nullptr);
  EXPECT_EQ(Note->FirstName, "CELL");
  auto C = ContentPaint(*Big);
  EXPECT_TRUE(ContentInk(*C, 50, 9)) << "the tenth row";
  EXPECT_FALSE(ContentInk(*C, 50, 11)) << "no eleventh row";
}

// A true colour (420) on an entity or a layer is the colour drawn; without
// one the index colour stays. A layer off keeps its own colour and is off.
TEST(DxfTrueColours, EntitiesAndLayersDrawTheirOwnColour) {
  const std::string Layers =
      "0\nTABLE\n2\nLAYER\n0\nLAYER\n2\n0\n70\n0\n62\n7\n"
      "0\nLAYER\n2\nSITE\n70\n0\n62\n30\n420\n2142255\n"       // 0x20B02F
      "0\nLAYER\n2\nHIDDEN\n70\n0\n62\n-30\n420\n2142255\n0\nENDTAB\n";
  auto P = ContentPicture(ContentFramed(
      [](TDxfGroups& W) {
        W.G(0, "LINE").G(8, "0").G(62, "1").G(420, "16744448");  // 0xFF8000
        W.G(10, "10").G(20, "80").G(11, "90").G(21, "80");
        W.G(0, "LINE").G(8, "SITE").G(10, "10").G(20, "60").G(11, "90").G(21, "60");
        W.G(0, "LINE").G(8, "0").G(62, "5").G(10, "10").G(20, "40").G(11, "90").G(21, "40");
        W.G(0, "LINE").G(8, "HIDDEN").G(10, "10").G(20, "20").G(11, "90").G(21, "20");
      },
      Layers));
  auto B = ContentPaint(*P);
  EXPECT_EQ(ContentAt(*B, 50, 80), static_cast<TColor>(0x0080FF)) << "orange line";
  EXPECT_EQ(ContentAt(*B, 50, 60), static_cast<TColor>(0x2FB020)) << "the layer's own colour";
  EXPECT_EQ(ContentAt(*B, 50, 40), static_cast<TColor>(0xFF0000)) << "index 5 (blue)";
  EXPECT_FALSE(ContentInk(*B, 50, 20)) << "the layer is off";
  const TcdDXFLayer* Hidden = P->Converter()->LayerByName("HIDDEN");
  EXPECT_FALSE(Hidden->IsDisplayed());
  EXPECT_EQ(Hidden->GetColorCode(), 0x2FB020);
}

// A trace is read as a solid of four corners and filled.
TEST(DxfTraces, ATraceIsASolid) {
  auto P = ContentPicture(ContentFramed([](TDxfGroups& W) {
    W.G(0, "TRACE").G(8, "0").G(10, "20").G(20, "20").G(11, "60").G(21, "20");
    W.G(12, "20").G(22, "40").G(13, "60").G(23, "40");
  }));
  auto* Trace = ContentEntity<TcdDXFSolid>(*P, 2);
  ASSERT_NE(Trace, nullptr);
  EXPECT_EQ(Trace->Point3(), (TCADPoint3D{60, 40, 0}));
  EXPECT_EQ(P->Converter()->LoadNotes().Find(std::string(DxfNoteUnknownObject) + ": TRACE"), nullptr);
  auto B = ContentPaint(*P);
  EXPECT_TRUE(ContentInk(*B, 40, 30)) << "filled";
}

// A heavy polyline's default widths (40, 41) taper a segment whose vertices
// have none of their own; the polyline's box holds the band.
TEST(DxfPolylineWidths, HeaderWidthsTaperAndTheBoxHoldsTheBand) {
  auto P = ContentPicture(ContentFramed([](TDxfGroups& W) {
    W.G(0, "POLYLINE").G(8, "0").G(66, "1").G(10, "0").G(20, "0").G(40, "16").G(41, "0");
    W.G(0, "VERTEX").G(8, "0").G(10, "10").G(20, "50");
    W.G(0, "VERTEX").G(8, "0").G(10, "90").G(20, "50");
    W.G(0, "SEQEND").G(8, "0");
  }));
  auto* Band = ContentEntity<TcdDXFPolyline>(*P, 2);
  ASSERT_NE(Band, nullptr);
  TCADBox3D Box;
  Band->GetEntityBox(Box);
  EXPECT_DOUBLE_EQ(Box.y1, 58);
  EXPECT_DOUBLE_EQ(Box.y2, 42);
  auto B = ContentPaint(*P);
  EXPECT_TRUE(ContentInk(*B, 14, 56)) << "wide at the start";
  EXPECT_FALSE(ContentInk(*B, 86, 56)) << "narrow at the end";
  EXPECT_TRUE(ContentInk(*B, 86, 50));
}
