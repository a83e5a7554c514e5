// Painting on retained surfaces: Paint, drawing outside a paint, graphic
// controls on their parent's surface.
#include "ControlsTestSupport.h"

namespace {

class TMarkControl : public TCustomControl {
  SURVEY_CLASS(TMarkControl, TCustomControl)
public:
  using TCustomControl::TCustomControl;
  int Paints = 0;

protected:
  void Paint() override {
    ++Paints;
    Canvas()->Brush()->SetColor(clRed);
    Canvas()->FillRect(Rect(10, 10, 30, 30));
  }
};

using Painting = ControlsTest;

TEST_F(Painting, PaintDrawsOnTheSurfaceAndXorOutsidePaintShowsAndUndoes) {
  TForm* F = NewForm();
  auto* C = new TMarkControl(F);
  C->SetParent(F);
  C->SetBounds(5, 5, 100, 80);
  F->Show();
  Application->ProcessMessages();
  auto Img = CaptureControlImage(C);
  ASSERT_EQ(Img->Width, 100);
  EXPECT_EQ(PixelAt(Img, 20, 20), RGB(255, 0, 0));
  EXPECT_EQ(PixelAt(Img, 50, 50), ColorToColorRef(clWindow));  // erased with the control's colour
  const int PaintsBefore = C->Paints;
  ASSERT_GE(PaintsBefore, 1);

  // An xor line drawn outside Paint lands on the surface at once...
  TCanvas* Cv = C->Canvas();
  Cv->Pen()->SetColor(clWhite);
  Cv->Pen()->SetMode(pmXor);
  Cv->MoveTo(0, 50);
  Cv->LineTo(100, 50);
  Img = CaptureControlImage(C);
  EXPECT_EQ(PixelAt(Img, 40, 50), RGB(0, 0, 0));
  EXPECT_EQ(PixelAt(Img, 40, 51), ColorToColorRef(clWindow));
  // ...and drawn again it is gone, with no repaint in between.
  Cv->MoveTo(0, 50);
  Cv->LineTo(100, 50);
  Img = CaptureControlImage(C);
  EXPECT_EQ(PixelAt(Img, 40, 50), ColorToColorRef(clWindow));
  Application->ProcessMessages();
  EXPECT_EQ(C->Paints, PaintsBefore);
}

TEST_F(Painting, InvalidatePaintsOnlyFromTheLoopAndRepaintAtOnce) {
  TForm* F = NewForm();
  auto* C = new TMarkControl(F);
  C->SetParent(F);
  C->SetBounds(0, 0, 60, 60);
  F->Show();
  Application->ProcessMessages();
  const int Before = C->Paints;
  C->Invalidate();
  C->Invalidate();
  EXPECT_EQ(C->Paints, Before);
  Application->ProcessMessages();
  EXPECT_EQ(C->Paints, Before + 1);  // two invalidations, one paint
  C->Repaint();
  EXPECT_EQ(C->Paints, Before + 2);
}

TEST_F(Painting, GraphicControlPaintsOnItsParentAtItsPlace) {
  TForm* F = NewForm();
  F->SetColor(clWhite);
  auto* Box = new TPaintBox(F);
  Box->SetParent(F);
  Box->SetBounds(40, 30, 20, 10);
  Box->SetOnPaint([Box](TObject*) {
    Box->Canvas()->Brush()->SetColor(clBlue);
    Box->Canvas()->FillRect(Rect(0, 0, 100, 100));  // clipped to the box
  });
  F->Show();
  Application->ProcessMessages();
  auto Img = GetWindowImage(F->Handle());
  EXPECT_EQ(PixelAt(Img, 45, 35), RGB(0, 0, 255));
  EXPECT_EQ(PixelAt(Img, 39, 35), RGB(255, 255, 255));
  EXPECT_EQ(PixelAt(Img, 60, 35), RGB(255, 255, 255));
  EXPECT_EQ(PixelAt(Img, 45, 40), RGB(255, 255, 255));
  // Its canvas outside paint draws at its own origin too.
  Box->Canvas()->SetPixels(1, 1, clRed);
  Img = GetWindowImage(F->Handle());
  EXPECT_EQ(PixelAt(Img, 41, 31), RGB(255, 0, 0));
}

TEST_F(Painting, ChildClippingLeavesChildrenOut) {
  TForm* F = NewForm();
  auto* C = new TMarkControl(F);
  C->SetParent(F);
  C->SetBounds(10, 10, 20, 20);
  F->Show();
  Application->ProcessMessages();
  HDC Dc = GetDCEx(F->Handle(), nullptr, DCX_CLIPCHILDREN);
  HBRUSH B = CreateSolidBrush(RGB(0, 255, 0));
  FillRect(Dc, Rect(0, 0, 50, 50), B);
  DeleteObject(B);
  ReleaseDC(F->Handle(), Dc);
  auto Img = GetWindowImage(F->Handle());
  EXPECT_EQ(PixelAt(Img, 5, 5), RGB(0, 255, 0));
  EXPECT_NE(PixelAt(Img, 15, 15), RGB(0, 255, 0));
}

TEST_F(Painting, SurfaceFollowsTheClientSize) {
  TForm* F = NewForm();
  F->SetBorderStyle(bsSingle);
  F->SetClientSize({200, 100});
  F->Show();
  EXPECT_EQ(F->ClientWidth(), 200);
  EXPECT_EQ(F->ClientHeight(), 100);
  EXPECT_GT(F->Width(), 200);  // the frame is outside the client area
  auto Img = GetWindowImage(F->Handle());
  EXPECT_EQ(Img->Width, 200);
  EXPECT_EQ(Img->Height, 100);
  F->SetClientWidth(250);
  EXPECT_EQ(GetWindowImage(F->Handle())->Width, 250);
}

}  // namespace
