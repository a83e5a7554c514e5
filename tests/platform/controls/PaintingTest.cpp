// Painting on retained surfaces: Paint, drawing outside a paint, graphic
// controls on their parent's surface, the frame of bordered windows.
#include "ControlsTestSupport.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Graphics.h"

#include <algorithm>
#include <string>
#include <vector>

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

// --- The frame of bordered windows -------------------------------------------------

constexpr COLORREF Green = RGB(0, 200, 0);

// A child window of a frameless parent that paints its client area green and
// keeps a log of its paint messages ("nc" and "paint"). NcPaint, when set,
// answers WM_NCPAINT in place of the default.
struct TFramedWindow {
  HWND Parent = nullptr;
  HWND Wnd = nullptr;
  std::vector<std::string> Log;
  std::function<void(HWND)> NcPaint;

  TFramedWindow(Cardinal Style, Cardinal ExStyle, Integer Width = 60, Integer Height = 40) {
    Parent = CreateWindowEx(0, "", WS_POPUP, 50, 50, 200, 150, nullptr, DefWindowProc);
    Wnd = CreateWindowEx(ExStyle, "", WS_CHILD | Style, 10, 10, Width, Height, Parent,
                         [this](HWND W, UINT Msg, WPARAM WParam, LPARAM LParam) -> LRESULT {
                           if (Msg == WM_NCPAINT) {
                             Log.push_back("nc");
                             if (NcPaint) {
                               NcPaint(W);
                               return 0;
                             }
                           }
                           if (Msg != WM_PAINT) return DefWindowProc(W, Msg, WParam, LParam);
                           Log.push_back("paint");
                           PAINTSTRUCT Ps;
                           HDC Dc = BeginPaint(W, &Ps);
                           HBRUSH B = CreateSolidBrush(Green);
                           FillRect(Dc, Rect(0, 0, 1000, 1000), B);
                           DeleteObject(B);
                           EndPaint(W, &Ps);
                           return 0;
                         });
    ShowWindow(Wnd, SW_SHOW);
    ShowWindow(Parent, SW_SHOW);
    Application->ProcessMessages();
  }
  ~TFramedWindow() { DestroyWindow(Parent); }
  std::shared_ptr<TDibImage> Shown() const { return GetWindowFrameImage(Wnd); }
  TSize Client() const {
    TRect R;
    GetClientRect(Wnd, &R);
    return {R.Width(), R.Height()};
  }
};

TEST_F(Painting, EachBorderStyleGetsItsFrameFromTheDefaultNonClientPaint) {
  const COLORREF Black = RGB(0, 0, 0), White = RGB(255, 255, 255), Light = RGB(160, 160, 160),
                 Dark = RGB(105, 105, 105);
  struct TPixel {
    Integer X, Y;
    COLORREF Colour;
  };
  const struct {
    const char* Name;
    Cardinal Style, ExStyle;
    Integer Border;
    std::vector<TPixel> Pixels;  // in a 60 x 40 window
  } Cases[] = {
      {"plain border", WS_BORDER, 0, 1, {{0, 0, Black}, {59, 39, Black}, {30, 0, Black}, {1, 1, Green}}},
      {"client edge", 0, WS_EX_CLIENTEDGE, 2,
       {{0, 0, Light}, {30, 0, Light}, {0, 20, Light}, {59, 0, White}, {0, 39, White}, {59, 20, White},
        {30, 39, White}, {1, 1, Dark}, {58, 38, Dark}, {2, 2, Green}}},
      {"client edge and border", WS_BORDER, WS_EX_CLIENTEDGE, 3,
       {{0, 0, Light}, {1, 1, Dark}, {2, 2, Black}, {57, 37, Black}, {3, 3, Green}}},
      {"no border", 0, 0, 0, {{0, 0, Green}, {59, 39, Green}}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TFramedWindow W(C.Style, C.ExStyle);
    EXPECT_EQ(W.Client().cx, 60 - 2 * C.Border);
    EXPECT_EQ(W.Client().cy, 40 - 2 * C.Border);
    auto Img = W.Shown();
    ASSERT_EQ(Img->Width, 60);
    for (const TPixel& P : C.Pixels) EXPECT_EQ(PixelAt(Img, P.X, P.Y), P.Colour) << P.X << "," << P.Y;
    // The frame is painted before the client area, once.
    ASSERT_FALSE(W.Log.empty());
    EXPECT_EQ(W.Log.front(), "nc");
    EXPECT_EQ(std::count(W.Log.begin(), W.Log.end(), "nc"), 1);
  }
}

TEST_F(Painting, TheFrameIsPaintedAgainAfterSizeAndFrameChangesButNotForTheClientAlone) {
  TFramedWindow W(0, WS_EX_CLIENTEDGE);
  auto Reset = [&] { W.Log.clear(); };
  Reset();
  InvalidateRect(W.Wnd, nullptr, true);
  Application->ProcessMessages();
  EXPECT_EQ(W.Log, std::vector<std::string>{"paint"}) << "a client invalidation leaves the frame";

  Reset();
  SetWindowPos(W.Wnd, nullptr, 0, 0, 80, 50, SWP_NOMOVE | SWP_NOZORDER);
  Application->ProcessMessages();
  EXPECT_EQ(W.Log, (std::vector<std::string>{"nc", "paint"}));
  auto Img = W.Shown();
  EXPECT_EQ(PixelAt(Img, 79, 49), RGB(255, 255, 255)) << "the moved bottom-right edge";
  EXPECT_EQ(PixelAt(Img, 78, 48), RGB(105, 105, 105));

  // A style change takes effect with SWP_FRAMECHANGED; the frame follows.
  Reset();
  SetWindowStyle(W.Wnd, WS_CHILD | WS_BORDER, 0);
  SetWindowPos(W.Wnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  Application->ProcessMessages();
  EXPECT_EQ(W.Log.front(), "nc");
  EXPECT_EQ(W.Client().cx, 78);
  Img = W.Shown();
  EXPECT_EQ(PixelAt(Img, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(PixelAt(Img, 1, 1), Green) << "no grey left over from the sunken edge";

  // RDW_FRAME with RDW_UPDATENOW paints the frame before returning.
  Reset();
  RedrawWindow(W.Wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
  EXPECT_EQ(W.Log, (std::vector<std::string>{"nc", "paint"}));
  // Without the frame change a plain SWP_NOSIZE | SWP_NOMOVE touches nothing.
  Reset();
  SetWindowPos(W.Wnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  Application->ProcessMessages();
  EXPECT_TRUE(W.Log.empty());
}

TEST_F(Painting, TheWindowDcDrawsOnTheFrameAndTheClientInWindowCoordinates) {
  const COLORREF Red = RGB(255, 0, 0);
  TFramedWindow W(0, WS_EX_CLIENTEDGE);
  // A handler of its own replaces the default frame: a red outermost ring.
  W.NcPaint = [Red](HWND Wnd) {
    HDC Dc = GetWindowDC(Wnd);
    TRect R;
    GetWindowRect(Wnd, &R);
    HBRUSH B = CreateSolidBrush(Red);
    FrameRect(Dc, Rect(0, 0, R.Width(), R.Height()), B);
    DeleteObject(B);
    ReleaseDC(Wnd, Dc);
  };
  SetWindowPos(W.Wnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  Application->ProcessMessages();
  auto Img = W.Shown();
  EXPECT_EQ(PixelAt(Img, 0, 0), Red);
  EXPECT_EQ(PixelAt(Img, 59, 39), Red);
  EXPECT_EQ(PixelAt(Img, 1, 1), RGB(105, 105, 105)) << "the inner ring is what the default drew before";
  EXPECT_EQ(PixelAt(Img, 2, 2), Green);

  // Outside a paint, the window DC reaches the client area at the client
  // edge's offset and reads what is shown there: inverting turns green magenta.
  HDC Dc = GetWindowDC(W.Wnd);
  PatBlt(Dc, 10, 10, 5, 5, DSTINVERT);
  ReleaseDC(W.Wnd, Dc);
  const COLORREF Magenta = RGB(255, 55, 255);
  auto Client = GetWindowImage(W.Wnd);
  EXPECT_EQ(PixelAt(Client, 8, 8), Magenta);
  EXPECT_EQ(PixelAt(Client, 7, 7), Green);
  EXPECT_EQ(PixelAt(W.Shown(), 10, 10), Magenta);
  // A window DC held while the client is drawn on reads and keeps that drawing.
  Dc = GetWindowDC(W.Wnd);
  HDC ClientDc = GetDC(W.Wnd);
  HBRUSH Blue = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(ClientDc, Rect(20, 20, 30, 30), Blue);
  DeleteObject(Blue);
  ReleaseDC(W.Wnd, ClientDc);
  PatBlt(Dc, 22, 22, 4, 4, DSTINVERT);  // client (20, 20) to (24, 24)
  ReleaseDC(W.Wnd, Dc);
  Client = GetWindowImage(W.Wnd);
  EXPECT_EQ(PixelAt(Client, 21, 21), RGB(255, 255, 0)) << "blue inverted";
  EXPECT_EQ(PixelAt(Client, 26, 26), RGB(0, 0, 255)) << "the rest of the blue square stays";
  // A window DC of a window that is gone is none.
  HWND Gone = W.Wnd;
  DestroyWindow(Gone);
  EXPECT_EQ(GetWindowDC(Gone), nullptr);
}

}  // namespace
