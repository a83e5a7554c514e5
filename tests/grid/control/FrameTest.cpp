// The grid's border: the flat frame of the soft, Qol and XP looks over the
// sunken edge, the plain edge of the other looks, the plain line of a flat
// grid, and when the frame is painted again.
#include "tests/grid/GridTestSupport.h"

#include <string>

namespace {

constexpr COLORREF Grey = 0x808080, EdgeLight = RGB(160, 160, 160), EdgeDark = RGB(105, 105, 105);
constexpr COLORREF ParentColour = RGB(40, 120, 220);

// A bordered 300 x 160 grid at (10, 10) of a form in ParentColour.
class GridFrame : public GridTest {
protected:
  TExtStringGrid* Bordered(TGridLook Look) {
    TExtStringGrid* G = NewGrid(4, 5, 300, 160);
    Form->SetColor(TColor(ParentColour));
    G->SetLeft(10);
    G->SetTop(10);
    G->SetLook(Look);
    G->SetBorderStyle(bsSingle);
    Application->ProcessMessages();
    return G;
  }
  static std::shared_ptr<TDibImage> Frame(TExtStringGrid* G) {
    Application->ProcessMessages();
    return GetWindowFrameImage(G->Handle());
  }
  // The outermost ring and the one inside it, at the middle of each side and
  // at the corners.
  static void ExpectRings(const std::shared_ptr<TDibImage>& Img, COLORREF Outer, COLORREF Inner,
                          const std::string& What) {
    SCOPED_TRACE(What);
    const Integer W = Img->Width, H = Img->Height;
    for (auto [X, Y] : {std::pair{0, 0}, {W / 2, 0}, {W - 1, 0}, {0, H / 2}, {W - 1, H / 2}, {0, H - 1},
                        {W / 2, H - 1}, {W - 1, H - 1}})
      EXPECT_EQ(PixelAt(Img, X, Y), Outer) << "outer " << X << "," << Y;
    for (auto [X, Y] : {std::pair{1, 1}, {W / 2, 1}, {W - 2, 1}, {1, H / 2}, {W - 2, H / 2}, {1, H - 2},
                        {W / 2, H - 2}, {W - 2, H - 2}})
      EXPECT_EQ(PixelAt(Img, X, Y), Inner) << "inner " << X << "," << Y;
  }
};

TEST_F(GridFrame, EachLookShowsItsBorder) {
  const struct {
    const char* Name;
    TGridLook Look;
    bool FlatFrame;
  } Cases[] = {{"standard", glStandard, false}, {"soft", glSoft, true}, {"classic", glClassic, false},
               {"Qol", glQol, true}, {"XP", glXP, true}};
  for (const auto& C : Cases) {
    TExtStringGrid* G = Bordered(C.Look);
    const std::string Name = C.Name;
    EXPECT_EQ(G->ClientWidth(), 296) << Name;
    auto Img = Frame(G);
    ASSERT_EQ(Img->Width, 300);
    ASSERT_EQ(Img->Height, 160);
    if (C.FlatFrame) {
      ExpectRings(Img, ParentColour, Grey, Name);
    } else {
      // The platform's sunken edge: light at the top, dark inside.
      EXPECT_EQ(PixelAt(Img, 150, 0), EdgeLight) << Name;
      EXPECT_EQ(PixelAt(Img, 150, 1), EdgeDark) << Name;
    }
    // The cells start right inside the frame.
    EXPECT_EQ(PixelAt(Img, 2, 2), PixelAt(CaptureControlImage(G), 0, 0)) << Name;
    if (C.Look == glStandard || C.Look == glXP) HoldForLooking();
    delete G;
  }
}

TEST_F(GridFrame, AFlatGridHasAPlainLineAndNoFlatFrame) {
  TExtStringGrid* G = Bordered(glXP);
  G->SetFlat(true);
  EXPECT_EQ(G->ClientWidth(), 298) << "a 1-pixel line instead of the 2-pixel edge";
  auto Img = Frame(G);
  auto Client = CaptureControlImage(G);
  const Integer W = Img->Width, H = Img->Height;
  for (auto [X, Y] : {std::pair{0, 0}, {W / 2, 0}, {W - 1, H / 2}, {W / 2, H - 1}, {0, H - 1}})
    EXPECT_EQ(PixelAt(Img, X, Y), RGB(0, 0, 0)) << X << "," << Y;
  // Inside the line the cells show as they are painted.
  for (auto [X, Y] : {std::pair{1, 1}, {W / 2, 1}, {W - 2, H / 2}, {W / 2, H - 2}})
    EXPECT_EQ(PixelAt(Img, X, Y), PixelAt(Client, X - 1, Y - 1)) << X << "," << Y;
  G->SetFlat(false);
  EXPECT_EQ(G->ClientWidth(), 296);
  ExpectRings(Frame(G), ParentColour, Grey, "3-D again");
}

TEST_F(GridFrame, TheFrameFollowsSizeLookAndUpdateBrackets) {
  TExtStringGrid* G = Bordered(glXP);
  // A repaint of the cells leaves the frame as it is.
  G->Repaint();
  ExpectRings(Frame(G), ParentColour, Grey, "after a repaint");

  G->SetBounds(10, 10, 340, 190);
  auto Img = Frame(G);
  ASSERT_EQ(Img->Width, 340);
  ExpectRings(Img, ParentColour, Grey, "resized");

  G->SetLook(glStandard);
  Img = GetWindowFrameImage(G->Handle());  // at once, without the loop
  EXPECT_EQ(PixelAt(Img, 170, 0), EdgeLight);
  EXPECT_EQ(PixelAt(Img, 170, 1), EdgeDark);
  G->SetLook(glQol);
  ExpectRings(GetWindowFrameImage(G->Handle()), ParentColour, Grey, "Qol at once");

  // Inside an update bracket only the platform's edge is painted; the end of
  // the bracket brings the flat frame back.
  G->BeginUpdate();
  G->SetBounds(10, 10, 320, 170);
  Img = Frame(G);
  EXPECT_EQ(PixelAt(Img, 160, 0), EdgeLight);
  EXPECT_EQ(PixelAt(Img, 160, 1), EdgeDark);
  G->EndUpdate();
  ExpectRings(Frame(G), ParentColour, Grey, "after the bracket");
  HoldForLooking();
}

}  // namespace
