// One shape drawn at many places through RepeatShape gives the pixels that
// drawing it at each place gives, or refuses and paints nothing.
#include "GdiTestSupport.h"

#include <functional>
#include <random>
#include <vector>

namespace {

// A memory DC over a DIB of the given depth, cleared to white.
struct TDibSurface {
  HDC Dc = nullptr;
  HBITMAP Bitmap = nullptr;
  HGDIOBJ Old = nullptr;
  Integer Width, Height;
  // A positive biHeight makes the DIB bottom-up, but drawing and GetPixel still count Y from the
  // top. The bitmap that the DC came with is kept in Old for the destructor.
  TDibSurface(Integer W, Integer H, Integer Bits) : Width(W), Height(H) {
    Dc = CreateCompatibleDC(nullptr);
    BITMAPINFO Info;
    Info.bmiHeader.biWidth = W;
    Info.bmiHeader.biHeight = H;
    Info.bmiHeader.biBitCount = static_cast<Word>(Bits);
    Bitmap = CreateDIBSection(Dc, Info, DIB_RGB_COLORS, nullptr);
    Old = SelectObject(Dc, Bitmap);
    HBRUSH B = CreateSolidBrush(White);
    FillRect(Dc, {0, 0, W, H}, B);
    DeleteObject(B);
  }
  ~TDibSurface() {
    // The DIB has to leave the DC before it is deleted, because GDI does not delete a bitmap that
    // is still selected.
    SelectObject(Dc, Old);
    DeleteDC(Dc);
    DeleteObject(Bitmap);
  }
  // Row by row, so pixel (X, Y) is at index Y * Width + X. GetPixel takes logical coordinates, so
  // two surfaces compare place by place only if their DCs have the same origin and mapping.
  std::vector<COLORREF> Pixels() const {
    std::vector<COLORREF> P;
    for (Integer Y = 0; Y < Height; ++Y)
      for (Integer X = 0; X < Width; ++X) P.push_back(GetPixel(Dc, X, Y));
    return P;
  }
};

enum class TShape { Ellipse, Box, Triangle };

void DrawShape(HDC Dc, TShape Shape, TPoint P) {
  switch (Shape) {
    // Right and bottom are exclusive: with P.X = 10 the box runs from 7 to 13, three pixels either
    // side of the point.
    case TShape::Ellipse: Ellipse(Dc, P.X - 3, P.Y - 3, P.X + 4, P.Y + 4); break;
    case TShape::Box: Rectangle(Dc, P.X - 2, P.Y - 4, P.X + 3, P.Y + 2); break;
    case TShape::Triangle: {
      const TPoint T[] = {{P.X - 4, P.Y + 3}, {P.X + 4, P.Y + 3}, {P.X, P.Y - 4}};
      Polygon(Dc, T, 3);
      break;
    }
  }
}

struct TCase {
  const char* Name;
  TShape Shape;
  Integer Bits;
  // Pen and Brush are functions, not handles, so each surface gets objects of its own and can
  // delete them separately.
  HPEN (*Pen)();
  HBRUSH (*Brush)();
  bool ComplexClip;
  TPoint ViewportOrigin;
};

// Points over and beyond a 90 x 70 picture, some repeated and some close
// enough to overlap.
std::vector<TPoint> ScatteredPoints() {
  // The fixed seed makes a failure repeatable with the same standard library.
  std::mt19937 Random(5);
  std::uniform_int_distribution<Integer> X(-12, 102), Y(-12, 82);
  std::vector<TPoint> P;
  for (Integer I = 0; I < 400; ++I) P.push_back({X(Random), Y(Random)});
  // Repeats points 0, 7, 14 up to 343 at the end of the list, so these shapes are painted again
  // over later neighbours.
  for (Integer I = 0; I < 50; ++I) P.push_back(P[static_cast<size_t>(I * 7)]);
  return P;
}

TEST(GdiRepeatShape, GivesThePixelsOfDrawingEachShape) {
  const TCase Cases[] = {
      {"ellipse, black pen, red fill, 32 bits", TShape::Ellipse, 32, [] { return CreatePen(PS_SOLID, 0, Black); },
       [] { return CreateSolidBrush(Red); }, false, {0, 0}},
      {"ellipse, one colour, 24 bits", TShape::Ellipse, 24, [] { return CreatePen(PS_SOLID, 1, Blue); },
       [] { return CreateSolidBrush(Blue); }, false, {0, 0}},
      {"box, wide pen, no fill, complex clip", TShape::Box, 32, [] { return CreatePen(PS_SOLID, 3, Red); },
       [] { return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)); }, true, {0, 0}},
      {"triangle, no pen, shifted origin, 24 bits", TShape::Triangle, 24,
       [] { return static_cast<HPEN>(GetStockObject(NULL_PEN)); }, [] { return CreateSolidBrush(Red); }, true,
       {3, -2}},
      {"ellipse, two colours, complex clip", TShape::Ellipse, 32, [] { return CreatePen(PS_SOLID, 0, Blue); },
       [] { return CreateSolidBrush(Red); }, true, {-5, 4}},
  };
  const std::vector<TPoint> Points = ScatteredPoints();
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TDibSurface Each(90, 70, C.Bits), Repeated(90, 70, C.Bits);
    for (TDibSurface* S : {&Each, &Repeated}) {
      SelectObject(S->Dc, C.Pen());
      SelectObject(S->Dc, C.Brush());
      SetViewportOrgEx(S->Dc, C.ViewportOrigin.X, C.ViewportOrigin.Y);
      if (C.ComplexClip) {
        // The union of two offset rectangles is not itself a rectangle. SelectClipRgn takes device
        // coordinates, so the viewport origin does not move it, and it copies the region, so both
        // handles can go at once.
        HRGN A = CreateRectRgn(5, 5, 40, 60), B = CreateRectRgn(30, 20, 85, 45);
        CombineRgn(A, A, B, RGN_OR);
        SelectClipRgn(S->Dc, A);
        DeleteObject(A);
        DeleteObject(B);
      }
    }
    for (const TPoint& P : Points) DrawShape(Each.Dc, C.Shape, P);
    // The callback draws at Points[0], the same place passed as the second argument. The reach of
    // 8 covers even the box, which extends 4 pixels plus half of its 3-pixel pen.
    ASSERT_TRUE(RepeatShape(Repeated.Dc, Points[0], 8, [&] { DrawShape(Repeated.Dc, C.Shape, Points[0]); },
                            Points.data(), static_cast<Integer>(Points.size())));
    const std::vector<COLORREF> Want = Each.Pixels(), Got = Repeated.Pixels();
    Integer Differ = 0, Inked = 0;
    for (size_t I = 0; I < Want.size(); ++I) {
      Differ += Want[I] != Got[I];
      Inked += Want[I] != White;
    }
    EXPECT_EQ(Differ, 0);
    EXPECT_GT(Inked, 500);  // the case draws something
    for (TDibSurface* S : {&Each, &Repeated}) {
      // SelectObject returns the pen it displaces, so the case's pen is out of the DC before it is
      // deleted; the brush goes the same way.
      DeleteObject(SelectObject(S->Dc, GetStockObject(BLACK_PEN)));
      DeleteObject(SelectObject(S->Dc, GetStockObject(WHITE_BRUSH)));
    }
  }
}

TEST(GdiRepeatShape, RefusesWhatACopyCouldGetWrongAndPaintsNothing) {
  const std::vector<TPoint> Points = ScatteredPoints();
  const struct {
    const char* Name;
    std::function<void(HDC)> Prepare;
    Integer Reach;
  } Cases[] = {
      {"hatched brush", [](HDC Dc) { SelectObject(Dc, CreateHatchBrush(HS_CROSS, Red)); }, 8},
      {"xor", [](HDC Dc) { SetROP2(Dc, R2_XORPEN); }, 8},
      {"shape beyond the reach", [](HDC) {}, 2},
      {"scaled", [](HDC Dc) {
         // Extents count only in a mapping mode such as this one; in MM_TEXT they are ignored. One
         // logical unit becomes two pixels.
         SetMapMode(Dc, MM_ANISOTROPIC);
         SetWindowExtEx(Dc, 1, 1);
         SetViewportExtEx(Dc, 2, 2);
       }, 8},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TDibSurface S(90, 70, 32);
    C.Prepare(S.Dc);
    // Taken after Prepare, so both readings go through the same mapping.
    const std::vector<COLORREF> Before = S.Pixels();
    EXPECT_FALSE(RepeatShape(S.Dc, Points[0], C.Reach, [&] { DrawShape(S.Dc, TShape::Ellipse, Points[0]); },
                             Points.data(), static_cast<Integer>(Points.size())));
    EXPECT_EQ(S.Pixels(), Before);
  }
  // A DC that records keeps every call: nothing is copied there.
  struct TLog : TGdiRecorder {
    void Record(HDC, const TGdiCall&) override {}
  } Log;
  TDibSurface S(90, 70, 32);
  SetDCRecorder(S.Dc, &Log);
  bool Drawn = false;
  // The callback only sets a flag, which shows that the refusal comes before any drawing call
  // could reach the recorder.
  EXPECT_FALSE(RepeatShape(S.Dc, {5, 5}, 8, [&] { Drawn = true; }, Points.data(), 3));
  EXPECT_FALSE(Drawn);
  SetDCRecorder(S.Dc, nullptr);
}

}  // namespace
