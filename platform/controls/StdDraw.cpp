/*
 * Draws the plain parts of the standard controls straight onto a device context or canvas, and
 * measures text for them. The larger shapes build on the small ones: button faces and sunken boxes
 * start with a solid fill, and 3-D frames are made of single lines. Pens and brushes made here are
 * deleted before the routine returns. TMeasure instead holds the screen's context from
 * construction to destruction, with the caller's font selected in it.
 */
#include "platform/controls/StdDraw.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <vector>

namespace ctl {

void FillSolid(HDC Dc, const TRect& R, TColor Color) {
  HBRUSH B = CreateSolidBrush(Rgb(Color));
  FillRect(Dc, R, B);
  DeleteObject(B);
}

TRect DrawSunkenBox(HDC Dc, const TRect& R, TColor Color, bool Sunken) {
  FillSolid(Dc, R, Color);
  if (!Sunken) return R;
  TRect E = R;
  DrawEdge(Dc, E, EDGE_SUNKEN, BF_RECT);
  return Inflate(R, -2, -2);
}

void DrawEditText(TCanvas* C, const std::u16string& Text, Integer SelStart, Integer SelEnd, TColor TextColor, Integer X,
                  Integer Y, Integer H) {
  // X is captured by reference and moved on by each segment, so the three calls must run from left
  // to right: widths 10 and 6 from X = 2 draw at 2, 12 and 18.
  auto Segment = [&](Integer From, Integer To, bool Sel) {
    if (To <= From) return;
    const std::string Part = WideToUtf8(Text.substr(static_cast<size_t>(From), static_cast<size_t>(To - From)));
    const Integer W = C->TextWidth(Part);
    if (Sel) {
      C->Brush()->SetColor(clHighlight);
      C->FillRect({X, Y, X + W, Y + H});
      C->Font()->SetColor(clHighlightText);
    } else {
      C->Font()->SetColor(TextColor);
    }
    // With a clear brush the glyphs go over the highlight without a background of their own.
    C->Brush()->SetStyle(bsClear);
    C->TextOut(X, Y, Part);
    C->Brush()->SetStyle(bsSolid);
    X += W;
  };
  Segment(0, SelStart, false);
  Segment(SelStart, SelEnd, true);
  Segment(SelEnd, static_cast<Integer>(Text.size()), false);
}

void Line(HDC Dc, Integer X1, Integer Y1, Integer X2, Integer Y2, TColor Color) {
  HPEN P = CreatePen(PS_SOLID, 1, Rgb(Color));
  HGDIOBJ Old = SelectObject(Dc, P);
  MoveToEx(Dc, X1, Y1);
  LineTo(Dc, X2, Y2);
  SelectObject(Dc, Old);
  DeleteObject(P);
}

void Frame3D(HDC Dc, TRect& R, TColor TopColor, TColor BottomColor, Integer Width) {
  for (Integer I = 0; I < Width; ++I) {
    // Each pass takes 2 pixels off both sizes, so a width of 3 goes 3, 1, -1 and the third pass
    // stops here.
    if (R.Width() <= 0 || R.Height() <= 0) return;
    // Lines leave out their end pixel: each runs one past its corner.
    Line(Dc, R.Left, R.Bottom - 1, R.Left, R.Top, TopColor);
    Line(Dc, R.Left, R.Top, R.Right, R.Top, TopColor);
    Line(Dc, R.Right - 1, R.Top, R.Right - 1, R.Bottom, BottomColor);
    Line(Dc, R.Left, R.Bottom - 1, R.Right, R.Bottom - 1, BottomColor);
    R = Inflate(R, -1, -1);
  }
}

void DrawButtonFace(HDC Dc, const TRect& R, bool Pressed, bool Flat, TColor Face) {
  FillSolid(Dc, R, Face);
  TRect F = R;
  if (Flat) {
    if (Pressed) Frame3D(Dc, F, clBtnShadow, clBtnHighlight, 1);
    return;
  }
  if (Pressed) {
    Frame3D(Dc, F, clWindowFrame, clWindowFrame, 1);
    Frame3D(Dc, F, clBtnShadow, clBtnShadow, 1);
  } else {
    TRect E = R;
    DrawEdge(Dc, E, EDGE_RAISED, BF_RECT);
  }
}

void DrawArrow(HDC Dc, const TRect& R, char Direction, TColor Color) {
  // A 16 by 20 rectangle gives 16 / 4 + 1 = 5; tiny ones get at least 2.
  const Integer Size = std::max(2, std::min(R.Width(), R.Height()) / 4 + 1);
  const Integer CX = R.Left + R.Width() / 2, CY = R.Top + R.Height() / 2;
  std::vector<TPoint> P;
  switch (Direction) {
    case 'U': P = {{CX - Size, CY + Size / 2}, {CX + Size, CY + Size / 2}, {CX, CY - Size / 2 - 1}}; break;
    case 'D': P = {{CX - Size, CY - Size / 2}, {CX + Size, CY - Size / 2}, {CX, CY + Size / 2 + 1}}; break;
    case 'L': P = {{CX + Size / 2, CY - Size}, {CX + Size / 2, CY + Size}, {CX - Size / 2 - 1, CY}}; break;
    default: P = {{CX - Size / 2, CY - Size}, {CX - Size / 2, CY + Size}, {CX + Size / 2 + 1, CY}}; break;
  }
  HBRUSH B = CreateSolidBrush(Rgb(Color));
  HPEN Pen = CreatePen(PS_SOLID, 1, Rgb(Color));
  HGDIOBJ OB = SelectObject(Dc, B), OP = SelectObject(Dc, Pen);
  Polygon(Dc, P.data(), static_cast<Integer>(P.size()));
  // The old objects go back first, because a brush or pen must not be deleted while selected.
  SelectObject(Dc, OB);
  SelectObject(Dc, OP);
  DeleteObject(B);
  DeleteObject(Pen);
}

void DrawCaptionText(HDC Dc, const std::string& Text, TRect R, Cardinal Flags, bool Enabled, TColor Color) {
  const Integer OldMode = SetBkMode(Dc, TRANSPARENT);
  if (!Enabled) {
    // The light copy, one pixel right and down, goes first so that the grey text covers all but
    // its rim.
    TRect Shadow = Offset(R, 1, 1);
    SetTextColor(Dc, Rgb(clBtnHighlight));
    DrawText(Dc, Text, Shadow, Flags);
    SetTextColor(Dc, Rgb(clBtnShadow));
  } else {
    SetTextColor(Dc, Rgb(Color));
  }
  DrawText(Dc, Text, R, Flags);
  SetBkMode(Dc, OldMode);
}

// FOld is the font the context came with. SetFont drops what it replaces, so the destructor
// restores this one however often the font changed.
TMeasure::TMeasure(TFont* Font) : FDc(GetDC(nullptr)), FOld(SelectObject(FDc, Font->Handle())) {}

TMeasure::~TMeasure() {
  SelectObject(FDc, FOld);
  ReleaseDC(nullptr, FDc);
}

void TMeasure::SetFont(TFont* Font) { SelectObject(FDc, Font->Handle()); }

TSize TMeasure::TextExtent(const std::string& Text) {
  TSize S;
  GetTextExtentPoint32(FDc, Text, &S);
  return S;
}

Integer NearestBoundary(TMeasure& C, const std::u16string& Text, Integer X) {
  Integer Prev = 0;
  for (size_t I = 1; I <= Text.size(); ++I) {
    const Integer W = C.TextWidth(WideToUtf8(Text.substr(0, I)));
    // The middle of a character decides. For one running from pixel 10 to 18, X = 13 gives the
    // boundary before it and X = 14 goes on to the next.
    if (X < (Prev + W) / 2) return static_cast<Integer>(I) - 1;
    Prev = W;
  }
  return static_cast<Integer>(Text.size());
}

}  // namespace ctl
