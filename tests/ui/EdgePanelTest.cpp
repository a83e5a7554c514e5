// Edge panels (bevels on chosen edges) and the custom scroll box.
#include "UiTestSupport.h"
#include "ui/uipanel.h"
#include "ui/uiscrol.h"

namespace {

using EdgePanel = UiTest;

TEST_F(EdgePanel, BevelOnlyOnTheChosenEdges) {
  TForm* F = NewForm();
  auto* P = new TuiCustomEdgePanel(F);
  P->SetParent(F);
  P->SetBounds(10, 10, 60, 40);
  P->SetBevelEdges({beTop, beBottom});
  F->Show();
  Application->ProcessMessages();
  auto Img = GetWindowImage(P->Handle());
  const COLORREF Light = ColorToRGB(clBtnHighlight), Dark = ColorToRGB(clBtnShadow), Face = ColorToRGB(clBtnFace);
  // In a 60 x 40 panel the outermost rows are 0 and 39 and the outermost columns 0 and 59.
  // Sampling at mid-edge keeps clear of the corners, where two bevels meet.
  EXPECT_EQ(PixelAt(Img, 30, 0), Light);
  EXPECT_EQ(PixelAt(Img, 30, 39), Dark);
  EXPECT_EQ(PixelAt(Img, 0, 20), Face);
  EXPECT_EQ(PixelAt(Img, 59, 20), Face);
  // All four edges: the standard panel look, sides included.
  P->SetBevelEdges({beLeft, beTop, beRight, beBottom});
  // The panel is already on screen, so the repaint must be handled before a new image is taken.
  Application->ProcessMessages();
  Img = GetWindowImage(P->Handle());
  EXPECT_EQ(PixelAt(Img, 0, 20), Light);
  EXPECT_EQ(PixelAt(Img, 59, 20), Dark);
}

TEST_F(EdgePanel, TransparentPanelDoesNotEraseItsBackground) {
  TForm* F = NewForm();
  auto* P = new TuiCustomEdgePanel(F);
  P->SetParent(F);
  P->SetPaintTransparent(true);
  F->Show();
  Application->ProcessMessages();
  EXPECT_NE(GetWindowExStyle(P->Handle()) & WS_EX_TRANSPARENT, 0u);
  // A nonzero answer tells Windows that erasing is dealt with, so it does not fill the background
  // itself.
  EXPECT_EQ(P->Perform(WM_ERASEBKGND, 0, 0), 1);
}

}  // namespace
