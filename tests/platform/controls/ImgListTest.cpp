// Image lists: masked adds, drawing styles, change links and storage.
#include "StdControlsTestSupport.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Streams.h"

namespace {

using ImageLists = StdControlsTest;

// A strip of two 4x4 images: the first red with a magenta (key) corner, the second green.
std::unique_ptr<TBitmap> Strip() {
  auto B = std::make_unique<TBitmap>();
  B->SetPixelFormat(pf24bit);
  B->SetSize(8, 4);
  B->Canvas()->Brush()->SetColor(clRed);
  B->Canvas()->FillRect(Rect(0, 0, 4, 4));
  B->Canvas()->Brush()->SetColor(clLime);
  B->Canvas()->FillRect(Rect(4, 0, 8, 4));
  B->Canvas()->SetPixels(0, 0, clFuchsia);
  return B;
}

std::unique_ptr<TBitmap> Canvas8(TColor Back) {
  auto B = std::make_unique<TBitmap>();
  B->SetPixelFormat(pf24bit);
  B->SetSize(8, 8);
  B->Canvas()->Brush()->SetColor(Back);
  B->Canvas()->FillRect(Rect(0, 0, 8, 8));
  return B;
}

TEST_F(ImageLists, MaskedAddCutsTheStripAndKeysOutAColour) {
  TImageList L(nullptr);
  L.SetWidth(4);
  L.SetHeight(4);
  auto S = Strip();
  EXPECT_EQ(L.AddMasked(S.get(), clFuchsia), 0);
  EXPECT_EQ(L.Count(), 2);
  EXPECT_TRUE(L.ImageTransparent(0, 0, 0));
  EXPECT_FALSE(L.ImageTransparent(0, 1, 0));
  EXPECT_EQ(L.ImageColor(1, 3, 3), clLime);
  EXPECT_THROW(L.ImageColor(2, 0, 0), EInvalidOperation);
  EXPECT_THROW(L.ImageColor(0, 4, 0), ERangeError);

  // Transparent style leaves the background; normal with a background colour fills it.
  auto C = Canvas8(clBlue);
  L.Draw(C->Canvas(), 2, 2, 0, dsTransparent, itImage);
  EXPECT_EQ(C->Canvas()->Pixels(2, 2), clBlue);
  EXPECT_EQ(C->Canvas()->Pixels(3, 2), clRed);
  L.SetBkColor(clYellow);
  L.Draw(C->Canvas(), 2, 2, 0, dsNormal, itImage);
  EXPECT_EQ(C->Canvas()->Pixels(2, 2), clYellow);
  // The mask: black where the image is, white where it is not.
  L.Draw(C->Canvas(), 2, 2, 0, dsNormal, itMask);
  EXPECT_EQ(C->Canvas()->Pixels(2, 2), clWhite);
  EXPECT_EQ(C->Canvas()->Pixels(3, 3), clBlack);
  // Focus blends a quarter of the blend colour in.
  L.SetBlendColor(clWhite);
  L.Draw(C->Canvas(), 2, 2, 0, dsFocus, itImage);
  EXPECT_EQ(C->Canvas()->Pixels(3, 3), static_cast<TColor>(RGB(255, 63, 63)));
  L.Draw(C->Canvas(), 2, 2, 0, dsSelected, itImage);
  EXPECT_EQ(C->Canvas()->Pixels(3, 3), static_cast<TColor>(RGB(255, 127, 127)));
}

TEST_F(ImageLists, ReplaceMoveDeleteAndChangeLinks) {
  TImageList L(nullptr);
  L.SetWidth(4);
  L.SetHeight(4);
  int Heard = 0;
  TChangeLink Link;
  Link.SetOnChange([&](TObject*) { ++Heard; });
  L.RegisterChanges(&Link);
  auto S = Strip();
  L.AddMasked(S.get(), clDefault);  // the bottom-left pixel's colour is the key: red
  EXPECT_EQ(Heard, 1);
  EXPECT_TRUE(L.ImageTransparent(0, 1, 1));
  EXPECT_FALSE(L.ImageTransparent(0, 0, 0));
  auto Mask = std::make_unique<TBitmap>();
  Mask->SetPixelFormat(pf24bit);
  Mask->SetSize(4, 4);
  Mask->Canvas()->Brush()->SetColor(clBlack);
  Mask->Canvas()->FillRect(Rect(0, 0, 4, 4));
  Mask->Canvas()->SetPixels(3, 3, clWhite);
  auto G = std::make_unique<TBitmap>();
  G->SetPixelFormat(pf24bit);
  G->SetSize(4, 4);
  G->Canvas()->Brush()->SetColor(clNavy);
  G->Canvas()->FillRect(Rect(0, 0, 4, 4));
  L.Replace(1, G.get(), Mask.get());
  EXPECT_EQ(L.ImageColor(1, 0, 0), clNavy);
  EXPECT_TRUE(L.ImageTransparent(1, 3, 3));
  L.BeginUpdate();
  L.Move(1, 0);
  L.Delete(1);
  L.EndUpdate();
  EXPECT_EQ(Heard, 3) << "one change for the whole bracket";
  EXPECT_EQ(L.Count(), 1);
  EXPECT_EQ(L.ImageColor(0, 0, 0), clNavy);
  EXPECT_THROW(L.Replace(5, G.get(), nullptr), EInvalidOperation);
  L.UnRegisterChanges(&Link);
  L.Clear();
  EXPECT_EQ(Heard, 3);
  // A link outliving its list is simply cut off.
  auto* Short = new TImageList(nullptr);
  Short->RegisterChanges(&Link);
  delete Short;
  EXPECT_EQ(Link.Sender(), nullptr);
}

TEST_F(ImageLists, ImagesTravelWithTheStoredComponent) {
  TImageList L(nullptr);
  L.SetName("Icons");
  L.SetWidth(4);
  L.SetHeight(4);
  auto S = Strip();
  L.AddMasked(S.get(), clFuchsia);
  TMemoryStream M;
  WriteComponent(&M, &L);
  M.SetPosition(0);
  TImageList Back(nullptr);
  ReadComponent(&M, &Back);
  ASSERT_EQ(Back.Count(), 2);
  EXPECT_EQ(Back.Width(), 4);
  EXPECT_TRUE(Back.ImageTransparent(0, 0, 0));
  EXPECT_EQ(Back.ImageColor(0, 2, 2), clRed);
  EXPECT_EQ(Back.ImageColor(1, 2, 2), clLime);
}

}  // namespace
