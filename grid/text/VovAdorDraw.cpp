/*
 * Paints progress bars, pies, gradients, bitmaps, buttons and error marks directly on the caller's
 * canvas, in that canvas's coordinates. Nothing is remembered between calls, so each routine works
 * out its geometry anew from the rectangle it gets. Resource bitmaps are loaded first and then
 * take the same path as other bitmaps, which are recoloured off screen and drawn in one step. The
 * button depends on shared state: the theme library's loaded flag and its function pointers.
 */
#include "grid/text/VovAdorDraw.h"

#include "grid/base/GridTheme.h"
#include "platform/classes/Resources.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cmath>
#include <memory>

// The shift drops the lowest bit of each channel, so (255, 128, 1) becomes (127, 64, 0).
TColor HalveColor(TColor Color) {
  const COLORREF C = static_cast<COLORREF>(ColorToRGB(Color));
  return static_cast<TColor>(RGB(GetRValue(C) >> 1, GetGValue(C) >> 1, GetBValue(C) >> 1));
}

// The key colour is matched exactly and wherever it occurs, so pixels inside the picture that
// share the top-left colour also turn into Background. Working on a copy leaves Bitmap unchanged.
// A null or empty bitmap draws nothing.
void DrawBitmapTransparent(TCanvas* Canvas, TBitmap* Bitmap, TColor Background, const TRect& R) {
  if (!Bitmap || Bitmap->Empty()) return;
  const Integer W = Bitmap->Width(), H = Bitmap->Height();
  TBitmap Work(W, H);
  TDibImage* Src = Bitmap->Image();
  TDibImage* Dst = Work.Image();
  const COLORREF Key = Src->GetColor(0, 0), Back = static_cast<COLORREF>(ColorToRGB(Background));
  for (Integer Y = 0; Y < H; ++Y)
    for (Integer X = 0; X < W; ++X) {
      const COLORREF C = Src->GetColor(X, Y);
      Dst->SetColor(X, Y, C == Key ? Back : C);
    }
  Canvas->Draw(R.Left, R.Top, &Work);
}

void DrawResourceBitmap(TCanvas* Canvas, TColor Background, const TRect& R, const std::string& Name) {
  const Byte* Data = nullptr;
  size_t Size = 0;
  // Only the result matters here: the stream is opened just for names known to exist, so an
  // unknown one ends quietly.
  if (!FindResourceData(Name, RT_BITMAP, Data, Size)) return;
  TResourceStream Stream(HInstance, Name, RT_BITMAP);
  TBitmap B;
  B.LoadFromStream(&Stream);
  DrawBitmapTransparent(Canvas, &B, Background, R);
}

void DrawProgressBar(TCanvas* Canvas, TRect R, TColor BarColor, TColor BarTextColor, TColor RestColor,
                     TColor RestTextColor, Integer Percent, Integer MarginX, Integer MarginY) {
  // A value outside 0..100 would paint the bar over the neighbouring cells.
  Percent = std::clamp(Percent, 0, 100);
  const TColor Saved = Canvas->Brush()->Color();
  Canvas->Brush()->SetColor(BarColor);
  Canvas->Pen()->SetColor(BarColor);
  Canvas->Font()->SetColor(BarTextColor);
  R.Left += MarginX;
  R.Right -= MarginX;
  R.Top += MarginY;
  R.Bottom -= MarginY;
  // The share is taken of the width left after the margins: with Left 10, width 80 and 25 percent
  // the bar ends at 10 + 20 = 30.
  const Integer BarEnd = R.Left + static_cast<Integer>(std::nearbyint(Double(Percent) * R.Width() / 100));
  const std::string Text = IntToStr(Percent) + "%";
  const TSize T = Canvas->TextExtent(Text);
  const Integer X = R.Left + (R.Width() - T.cx) / 2, Y = R.Top + (R.Height() - T.cy) / 2;
  // The caption is drawn twice at one position, each time clipped to its own part, so its colour
  // changes exactly where the bar ends.
  const TRect Bar{R.Left, R.Top, BarEnd, R.Bottom}, Rest{BarEnd, R.Top, R.Right, R.Bottom};
  if (Bar.Width() > 0) Canvas->TextRect(Bar, X, Y, Text);
  Canvas->Brush()->SetColor(RestColor);
  Canvas->Pen()->SetColor(RestColor);
  Canvas->Font()->SetColor(RestTextColor);
  if (Rest.Width() > 0) Canvas->TextRect(Rest, X, Y, Text);
  // The frames lie one and two pixels outside the bar, so margins of at least 2 keep them within
  // the caller's rectangle.
  Canvas->Brush()->SetColor(clBlack);
  Canvas->Pen()->SetColor(Saved);
  Canvas->FrameRect({R.Left - 1, R.Top - 1, R.Right + 1, R.Bottom + 1});
  Canvas->Brush()->SetColor(Saved);
  Canvas->FrameRect({R.Left - 2, R.Top - 2, R.Right + 2, R.Bottom + 2});
}

void DrawProgressPie(TCanvas* Canvas, const TRect& R, TColor FillColor, Integer Percent) {
  Percent = std::clamp(Percent, 0, 100);
  Canvas->Pen()->SetColor(static_cast<TColor>(0x808080));
  Canvas->Pen()->SetWidth(1);
  Canvas->Ellipse(R);
  const Integer W = R.Width(), H = R.Height();
  const TPoint C{R.Left + W / 2, R.Top + H / 2};
  Canvas->MoveTo(C.X, R.Top);
  Canvas->LineTo(C.X, C.Y);
  // The angle runs clockwise from twelve o'clock, hence sine for X and a subtracted cosine for Y:
  // 25 percent gives a quarter turn, pointing right.
  const Double A = Percent / 100.0 * 2 * M_PI;
  Canvas->LineTo(C.X + static_cast<Integer>(std::lround(std::sin(A) * (W + 1) / 2)),
                 C.Y - static_cast<Integer>(std::lround(std::cos(A) * (H + 1) / 2)));
  Canvas->Brush()->SetColor(FillColor);
  // The fill stops at the pen's grey, so this border colour must stay equal to the one set above.
  Canvas->FloodFill(R.Left + 1 + W / 2, R.Top + 1, static_cast<TColor>(0x808080), fsBorder);
}

void FillGradient(TCanvas* Canvas, TColor From, TColor To, Integer Bands, const TRect& R, bool Horizontal) {
  // Bands is a divisor below, so zero or less counts as one band.
  if (Bands <= 0) Bands = 1;
  const COLORREF A = static_cast<COLORREF>(ColorToRGB(From)), B = static_cast<COLORREF>(ColorToRGB(To));
  const Double DR = (Double(GetRValue(B)) - GetRValue(A)) / Bands, DG = (Double(GetGValue(B)) - GetGValue(A)) / Bands,
               DB = (Double(GetBValue(B)) - GetBValue(A)) / Bands;
  const Double Size = Double(Horizontal ? R.Width() : R.Height()) / Bands;
  // The extra pixel covers rounding gaps: width 10 in 4 bands gives starts 0, 3, 5 and 8 with
  // length 4, and each following band paints over the surplus.
  const Integer Len = static_cast<Integer>(std::lround(Size)) + 1;
  for (Integer I = 0; I < Bands; ++I) {
    auto Channel = [&](Byte Start, Double Step) {
      return static_cast<Byte>(std::clamp<long>(std::lround(Start + I * Step), 0, 255));
    };
    const TColor C = static_cast<TColor>(
        RGB(Channel(GetRValue(A), DR), Channel(GetGValue(A), DG), Channel(GetBValue(A), DB)));
    Canvas->Pen()->SetColor(C);
    Canvas->Brush()->SetColor(C);
    const Integer Start = static_cast<Integer>(std::lround(I * Size));
    const TRect Band = Horizontal ? TRect{R.Left + Start, R.Top, R.Left + Start + Len, R.Bottom}
                                  : TRect{R.Left, R.Top + Start, R.Right, R.Top + Start + Len};
    Canvas->FillRect(Band);
  }
}

void DrawComboButton(TCanvas* Canvas, HWND Window, const TRect& R, bool Themed) {
  const TRect B{R.Right - 18, R.Top + 1, R.Right - 2, R.Bottom - 1};
  if (Themed && ThemeLibraryLoaded && OpenThemeDataProc) {
    HTHEME T = OpenThemeDataProc(Window, "combobox");
    DrawThemeBackgroundProc(T, Canvas->Handle(), 1, 1, &B, nullptr);
    CloseThemeDataProc(T);
    return;
  }
  DrawFrameControl(Canvas->Handle(), B, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | DFCS_FLAT);
}

// Character places are those a single-line edit with the owner's font and a
// border shows over R (its text starts 3 pixels in, centred vertically),
// taken from the text widths instead of a hidden edit made inside a paint.
void DrawErrorUnderline(TWinControl* Owner, TCanvas* Canvas, const std::string& Text, const TRect& R,
                        Integer Offset, Integer First, Integer Count) {
  TBitmap Measure;
  TCanvas* M = Measure.Canvas();
  if (Owner) M->Font()->Assign(Owner->Font());
  constexpr Integer EditMargin = 3;
  const Integer Len = static_cast<Integer>(Text.size());
  auto PosOf = [&](Integer I) { return EditMargin + M->TextWidth(Text.substr(0, size_t(I))); };
  const Integer Inner = R.Height() - 2 * EditMargin;
  const Integer Top = EditMargin + std::max(0, (Inner - M->TextHeight("Wg")) / 2);
  // A start past the end is placed 4 pixels after the last character's left edge, so an error at
  // the end still gets a mark; empty text gives 3 + 4 = 7.
  const Integer StartX = First < Len ? PosOf(First) : PosOf(std::max(Len - 1, 0)) + 4;
  const Integer EndX = First + Count < Len ? PosOf(std::max(First + Count - 1, 0)) : PosOf(std::max(Len - 1, 0)) + 4;
  Canvas->Pen()->SetColor(static_cast<TColor>(0x0000FF));
  Canvas->Pen()->SetWidth(2);
  Canvas->MoveTo(R.Left + StartX, R.Top + Top + Offset + 3);
  Integer X = StartX, Phase = 3;
  // Each stroke covers 3 pixels and flips between top and bottom. From 3 to 9 the loop draws to 6,
  // 9 and 12, and the closing stroke reaches 15.
  while (X <= EndX) {
    Phase = Phase == 3 ? 0 : 3;
    Canvas->LineTo(R.Left + X + 3, R.Top + Top + Offset + Phase);
    X += 3;
  }
  Phase = Phase == 3 ? 0 : 3;
  Canvas->LineTo(R.Left + X + 3, R.Top + Top + Offset + Phase);
}
