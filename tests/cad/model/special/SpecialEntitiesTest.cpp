// Tables, proxies and OLE frames.
#include "cad/model/special/DXFSpecial.h"

#include "platform/graphics/Gdi.h"
#include "tests/cad/model/database/DatabaseTestSupport.h"
#include "tests/platform/services/CompoundFileWriter.h"

#include "cad/model/core/CADConsts.h"
#include "cad/model/database/DXFConverter.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Metafile.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks what tables, proxies and OLE frames show once a converter has finished them. A table
// places the block it names through an inner insert, a proxy gathers its children, and a frame
// collects hexadecimal lines and opens them as an OLE object. Children, names and data are set
// first and FinishLoading follows, because boxes, the insert and the OLE object come from that
// step. An empty box, with x1 greater than x2, or a null object stands for nothing to show.
TEST(CADTables, TheBlockIsPlacedAtTheInsertPointAndAMissingOneShowsNothing) {
  TcdDXFConverter C;
  TcdDXFBlock* B = AddBlock(&C, "*T1");
  AddPoint(B, &C, {1, 2, 0});
  AddPoint(B, &C, {3, 4, 0});
  // The block is finished before the table looks it up by name; the other order needs the reading
  // state, as in the next test.
  C.FinishEntityLoading(B);
  TcdDXFAcadTable T;
  T.BlockName = "*T1";
  T.InsertPoint = {10, 20, 0};
  C.FinishEntityLoading(&T);
  TCADBox3D Box;
  T.GetEntityBox(Box);
  // The block's points span x 1 to 3 and y 2 to 4. Moved by (10, 20) they give x 11 to 13 and a
  // top of 24.
  EXPECT_DOUBLE_EQ(Box.x1, 11);
  EXPECT_DOUBLE_EQ(Box.x2, 13);
  EXPECT_DOUBLE_EQ(Box.y1, 24);  // y1 is the top
  // Drawing: the table once to onSimple, never its inner insert; the block's
  // points, then the insert to onComposite.
  std::vector<TcdDXFEntity*> Simple, Composite;
  TCADDrawParams P;
  P.Matrix = IdentityMatrix4x3();
  // The converter gets the address of P, so P has to stay alive during the walk.
  C.SetDrawParams(&P);
  T.IterateForDrawing(
      &C, [&](TcdDXFEntity* E) { Simple.push_back(E); return true; },
      [&](TcdDXFEntity* E) { Composite.push_back(E); });
  // The table itself and the two points of its block.
  ASSERT_EQ(Simple.size(), 3u);
  EXPECT_EQ(Simple[0], &T);
  ASSERT_EQ(Composite.size(), 1u);
  EXPECT_EQ(Composite[0], T.InnerInsert());
  // The walk has to leave the expansion flag as it found it, or later drawing with this converter
  // would start inside an insert.
  EXPECT_EQ(C.InsertExpansionFlag(), 0);

  TcdDXFAcadTable Missing;
  Missing.BlockName = "*T9";
  C.FinishEntityLoading(&Missing);
  EXPECT_EQ(Missing.InnerInsert(), nullptr);
  Missing.GetEntityBox(Box);
  EXPECT_GT(Box.x1, Box.x2);
}

TEST(CADTables, ATableReadBeforeItsBlockShowsTheBlock) {
  TcdDXFConverter C;
  C.SetReadingState(true);
  TcdDXFAcadTable T;
  T.BlockName = "*T2";
  T.InsertPoint = {100, 0, 0};
  // The block does not exist yet. While the reading state is on, this must not settle the table as
  // empty: once reading has ended, the box shows the block's point at (100 + 5, 5).
  C.FinishEntityLoading(&T);
  TcdDXFBlock* B = AddBlock(&C, "*T2");
  AddPoint(B, &C, {5, 5, 0});
  C.FinishEntityLoading(B);
  C.SetReadingState(false);
  TCADBox3D Box;
  T.GetEntityBox(Box);
  EXPECT_DOUBLE_EQ(Box.x1, 105);
  EXPECT_DOUBLE_EQ(Box.y1, 5);
}

TEST(CADProxies, ChildrenMakeTheBoxAndAreAllVisited) {
  TcdDXFConverter C;
  TcdDXFProxy P;
  TCADBox3D Box;
  P.FinishLoading(&C);
  P.GetEntityBox(Box);
  EXPECT_GT(Box.x1, Box.x2);
  EXPECT_FALSE(P.IterateForDrawing(&C, [](TcdDXFEntity*) { return true; }, nullptr));
  TTestEntity* A = AddPoint(&P, &C, {1, 1, 0});
  // Were the hidden point counted, the right side of the box would be 9 and not 1. The walk still
  // visits it, so visibility is left to the code that receives the entities.
  TTestEntity* Hidden = AddPoint(&P, &C, {9, 9, 0});
  Hidden->SetVisibleFlag(false);
  // Finished again because the box was made while the proxy had no children.
  P.FinishLoading(&C);
  P.GetEntityBox(Box);
  EXPECT_DOUBLE_EQ(Box.x2, 1);
  std::vector<TcdDXFEntity*> Seen;
  EXPECT_TRUE(P.IterateForDrawing(&C, [&](TcdDXFEntity* E) { Seen.push_back(E); return true; }, nullptr));
  EXPECT_EQ(Seen.size(), 2u);
  EXPECT_EQ(P.ChildEntityAt(0), A);
  EXPECT_THROW(P.ChildEntityAt(2), EListError);
  // Only invisible children: empty box, still visited.
  TcdDXFProxy Q;
  AddPoint(&Q, &C, {1, 1, 0})->SetVisibleFlag(false);
  Q.FinishLoading(&C);
  Q.GetEntityBox(Box);
  EXPECT_GT(Box.x1, Box.x2);
  Seen.clear();
  Q.IterateForDrawing(&C, [&](TcdDXFEntity* E) { Seen.push_back(E); return true; }, nullptr);
  EXPECT_EQ(Seen.size(), 1u);
}

std::string Hex(const std::vector<Byte>& B, size_t From, size_t Count) {
  static const char D[] = "0123456789ABCDEF";
  std::string S;
  // The high half of a byte comes first, so 0xD0 gives "D0". The range is cut at the end of the
  // data, which lets the last line be shorter.
  for (size_t I = From; I < From + Count && I < B.size(); ++I) S += D[B[I] >> 4], S += D[B[I] & 15];
  return S;
}

TEST(CADOleFrames, HexLinesHeaderFirstAndOddLengths) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Lines;
    std::string Data;
    Byte Aspect;
  } Cases[] = {
      {"header then data", {std::string(48, '0') + "05" + "FF", "D0CF11E0", "A1"}, "\xD0\xCF\x11\xE0\xA1", 5},
      {"data from the first line", {"D0CF11", "0000000000000000000000000000000000000000000000000009"},
       std::string("\xD0\xCF\x11", 3) + std::string(25, '\0') + "\x09", 0},
      {"odd length: whole pairs", {"D0CF11E"}, "\xD0\xCF\x11", 0},
      {"short header keeps the aspect", {"0102", "D0CF"}, "\xD0\xCF", 0},
  };
  // Each case needs a fresh frame, since the first line is treated specially. A header fills 24
  // bytes before the aspect at byte 24, hence 48 digits and then "05"; none of it goes into Data.
  // A first line starting with D0CF11 is already data, and a later line as long as a header is
  // then data too. In "D0CF11E" the single last digit is dropped. The header "0102" is too short
  // to reach byte 24, so the aspect stays 0.
  for (const TCase& C : Cases) {
    TcdDXFOle2Frame F;
    for (const std::string& L : C.Lines) F.AppendHexData(L);
    EXPECT_EQ(F.Data, C.Data) << C.Name;
    EXPECT_EQ(F.DrawAspect, C.Aspect) << C.Name;
  }
  TcdDXFOle2Frame F;
  F.AppendHexData("D0CF");
  // The valid pair "12" before the bad digit must not be kept either: a line is added whole or not
  // at all.
  EXPECT_THROW(F.AppendHexData("12G4"), EConvertError);
  EXPECT_EQ(F.Data, "\xD0\xCF");
}

std::vector<Byte> BlueEmf() {
  // The frame is in hundredths of a millimetre, so 1000 is 10 mm, about 38 pixels at 96 dots per
  // inch, the square filled below.
  TRect Frame{0, 0, 1000, 1000};
  HDC Dc = CreateEnhMetaFile(nullptr, "", &Frame);
  HBRUSH Blue = CreateSolidBrush(0xFF0000);
  FillRect(Dc, TRect{0, 0, 38, 38}, Blue);
  DeleteObject(Blue);
  HENHMETAFILE M = CloseEnhMetaFile(Dc);
  // Called without a buffer, the function returns the size needed; the second call copies the
  // bytes, after which the metafile can be deleted.
  std::vector<Byte> Bits(GetEnhMetaFileBits(M, 0, nullptr));
  GetEnhMetaFileBits(M, Cardinal(Bits.size()), Bits.data());
  DeleteEnhMetaFile(M);
  return Bits;
}

TEST(CADOleFrames, AFrameWithACachedPictureDrawsItAndOthersHaveNoObject) {
  const TClassId Cls = {7, 7, 7, 7, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const std::vector<Byte> File = WriteCompoundFile({{"\002OlePres000", PresentationStream(BlueEmf())}}, Cls);
  TcdDXFConverter C;
  TcdDXFOle2Frame F;
  F.AppendHexData(std::string(48, '0') + "01");
  // The file is fed in lines of 64 bytes, 128 digits, so the parts have to join without gaps.
  for (size_t At = 0; At < File.size(); At += 64) F.AppendHexData(Hex(File, At, 64));
  ASSERT_EQ(F.Data.size(), File.size());
  F.SetBasePoint({0, 10, 0});
  F.SetPoint1({10, 0, 0});
  C.FinishEntityLoading(&F);
  ASSERT_NE(F.OleObject(), nullptr);
  EXPECT_EQ(F.DrawAspect, 1);
  TBitmap B(64, 64);
  B.Canvas()->Brush()->SetColor(clWhite);
  B.Canvas()->FillRect(TRect{0, 0, 64, 64});
  EXPECT_EQ(OleDraw(F.OleObject(), F.DrawAspect, B.Canvas()->Handle(), TRect{8, 8, 40, 40}), S_OK);
  // Colour values hold blue in the high byte, so 0xFF0000 is blue. (20, 20) lies inside the target
  // rectangle; (50, 50) lies outside and must keep the background.
  EXPECT_EQ(B.Canvas()->Pixels(20, 20), 0xFF0000);
  EXPECT_EQ(B.Canvas()->Pixels(50, 50), clWhite);
  // A copy loads nothing until finished.
  TcdDXFOle2Frame Copy;
  Copy.AssignEntity(F);
  EXPECT_EQ(Copy.OleObject(), nullptr);
  EXPECT_EQ(Copy.Data, F.Data);

  // No picture and no server, damaged or empty data: no object, no error.
  for (const std::vector<Byte>& Bytes :
       {WriteCompoundFile({{"Contents", {1, 2}}}, Cls), std::vector<Byte>(File.begin(), File.begin() + 700),
        std::vector<Byte>()}) {
    TcdDXFOle2Frame G;
    // Set directly, without the hexadecimal reader, so that the loading step meets these bytes
    // exactly as they are.
    G.Data.assign(Bytes.begin(), Bytes.end());
    C.FinishEntityLoading(&G);
    EXPECT_EQ(G.OleObject(), nullptr);
  }
}

}  // namespace
