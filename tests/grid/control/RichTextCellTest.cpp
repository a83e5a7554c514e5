// Rich-text cells through the grid's two rich-edit controls: load, measure,
// render and save back; the editor growing its row while text is added; the
// picture container reference.
#include "tests/grid/GridTestSupport.h"
#include "grid/control/ExtRichEdit.h"

namespace {

using RichTextCell = GridTest;

TEST_F(RichTextCell, LoadsRendersAndSavesBackUnchanged) {
  TExtStringGrid* G = NewGrid(3, 3);
  // The text as the grid's own editor writes it.
  TRichDocument D;
  TRichCharFormat F;
  F.Name = "Arial";
  F.HalfPoints = 24;
  D.Clear(F);
  D.Append(u"plain ", F, taLeftJustify);
  TRichCharFormat RedBold = F;
  RedBold.Color = clRed;
  RedBold.Style = {fsBold};
  D.Append(u"RED", RedBold, taLeftJustify);
  const std::string Rtf = WriteRichText(D);
  G->SetCells(1, 1, Rtf);

  TExtRichEdit* C = G->RichConverter();
  ASSERT_NE(C, nullptr);
  EXPECT_FALSE(C->Visible());
  G->LoadRichTextIntoEditor(1, 1, C);
  EXPECT_EQ(C->Text(), "plain RED");
  EXPECT_GT(C->ReqHeight(), 12) << "the converter remembers the size its content asked for";
  EXPECT_EQ(G->RichTextFromEditor(C), Rtf) << "saved back unchanged";

  // Rendered through the format range into a bitmap: the red word is red.
  TBitmap B(200, 40);
  TFormatRange Fr;
  Fr.hdc = Fr.hdcTarget = B.Canvas()->Handle();
  Fr.rc = {0, 0, 200 * 15, 40 * 15};
  Fr.rcPage = Fr.rc;
  C->Perform(EM_FORMATRANGE, 1, reinterpret_cast<LPARAM>(&Fr));
  C->Perform(EM_FORMATRANGE, 0, 0);
  bool Red = false;
  for (Integer Y = 0; Y < 40 && !Red; ++Y)
    for (Integer X = 40; X < 140; ++X) {
      const TColor P = B.Canvas()->Pixels(X, Y);
      if ((P & 0xFF) > 180 && ((P >> 8) & 0xFF) < 80) Red = true;
    }
  EXPECT_TRUE(Red);

  // An empty cell clears the control and saves as nothing.
  G->LoadRichTextIntoEditor(2, 2, C);
  EXPECT_EQ(C->Text(), "");
  EXPECT_EQ(G->RichTextFromEditor(C), "");
}

TEST_F(RichTextCell, EditorGrowsItsRowWhileTypingWhenAsked) {
  TExtStringGrid* G = NewGrid(3, 4);
  G->SetRow(1);
  G->SetCol(1);
  TExtRichEdit* E = G->RichEditor();
  E->SetParent(G);
  const TRect R = G->CellRect(1, 1);
  E->SetBounds(R.Left, R.Top, R.Width(), R.Height());
  E->SetVisible(true);
  std::vector<Integer> Ended;
  G->SetOnEndRowSize([&](TObject*, Integer Row) { Ended.push_back(Row); });
  const Integer Before = G->RowHeights(1);

  E->SetText("one\r\ntwo\r\nthree");
  EXPECT_EQ(G->RowHeights(1), Before) << "SizeWhileTyping.Height is off";
  G->SizeWhileTyping()->SetHeight(true);
  E->LockSize();
  E->SetText("one\r\ntwo\r\nthree\r\nfour");
  EXPECT_EQ(G->RowHeights(1), Before) << "locked";
  E->UnlockSize();
  E->SetText("one\r\ntwo\r\nthree");
  EXPECT_GT(G->RowHeights(1), Before + 12) << "three lines of text";
  EXPECT_EQ(E->Height(), G->RowHeights(1) - 1);
  EXPECT_EQ(Ended, std::vector<Integer>{1});
}

TEST_F(RichTextCell, PictureContainerIsForgottenWhenFreed) {
  TExtStringGrid* G = NewGrid(2, 2);
  auto* P = new TPictureContainer(Form);
  G->SetPictureContainer(P);
  EXPECT_EQ(G->PictureContainer(), P);
  ASSERT_NE(G->PictureCache(), nullptr);
  delete P;
  EXPECT_EQ(G->PictureContainer(), nullptr);
}

}  // namespace
