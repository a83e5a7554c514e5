// Frames and control faces drawn with the classic system colours: DrawEdge
// and DrawFrameControl.
#include "platform/graphics/qt_Gdi.h"

#include <algorithm>

namespace {

// Fills a half-open box, right and bottom excluded, in a system colour given by index. The brush
// is a shared stock one from GetSysColorBrush, so nothing is freed here, unlike in BoxRgb.
void Box(HDC Dc, Integer L, Integer T, Integer R, Integer B, Integer SysColor) {
  if (R <= L || B <= T) return;
  FillRect(Dc, {L, T, R, B}, GetSysColorBrush(SysColor));
}

void BoxRgb(HDC Dc, Integer L, Integer T, Integer R, Integer B, COLORREF Color) {
  if (R <= L || B <= T) return;
  // The brush belongs to this call and must be deleted after the fill, or each row of an arrow or
  // tick would leave one in the handle table.
  HBRUSH Br = CreateSolidBrush(Color);
  FillRect(Dc, {L, T, R, B}, Br);
  DeleteObject(Br);
}

// One ring of an edge: the top and left sides in one colour, the bottom and
// right in the other, the bottom-right colour taking both end corners.
void Ring(HDC Dc, const TRect& R, Integer TopLeft, Integer BottomRight, Cardinal Sides) {
  // Order matters: bottom and right are painted last. On a 10 by 10 box at 0,0 the pixels (9,0)
  // and (0,9) first get TopLeft and end as BottomRight.
  if (Sides & BF_TOP) Box(Dc, R.Left, R.Top, R.Right, R.Top + 1, TopLeft);
  if (Sides & BF_LEFT) Box(Dc, R.Left, R.Top, R.Left + 1, R.Bottom, TopLeft);
  if (Sides & BF_BOTTOM) Box(Dc, R.Left, R.Bottom - 1, R.Right, R.Bottom, BottomRight);
  if (Sides & BF_RIGHT) Box(Dc, R.Right - 1, R.Top, R.Right, R.Bottom, BottomRight);
}

// Moves in by one pixel just those sides that Ring drew, so a second ring lands directly inside
// the first and an undrawn side keeps its full reach.
void Shrink(TRect& R, Cardinal Sides) {
  if (Sides & BF_LEFT) ++R.Left;
  if (Sides & BF_TOP) ++R.Top;
  if (Sides & BF_RIGHT) --R.Right;
  if (Sides & BF_BOTTOM) --R.Bottom;
}

}  // namespace

bool DrawEdge(HDC Dc, TRect& Rect, Cardinal Edge, Cardinal Flags) {
  if (!gdi::LookupDc(Dc)) return false;
  TRect R = Rect;
  const Cardinal Sides = Flags & BF_RECT;
  const Cardinal Outer = Edge & BDR_OUTER, Inner = Edge & BDR_INNER;
  // Mono wins over flat when both flags are set, and draws a single ring even if both outer and
  // inner edges are asked for.
  if (Flags & BF_MONO) {
    if (Outer || Inner) {
      Ring(Dc, R, COLOR_WINDOWFRAME, COLOR_WINDOWFRAME, Sides);
      Shrink(R, Sides);
    }
  } else if (Flags & BF_FLAT) {
    if (Outer) {
      Ring(Dc, R, COLOR_BTNSHADOW, COLOR_BTNSHADOW, Sides);
      Shrink(R, Sides);
    }
    if (Inner) {
      Ring(Dc, R, COLOR_BTNFACE, COLOR_BTNFACE, Sides);
      Shrink(R, Sides);
    }
  } else {
    const bool Soft = Flags & BF_SOFT;
    if (Outer) {
      // The raised bit decides: an outer edge without it is drawn sunken. The inner edge below
      // follows the same rule.
      if (Outer & BDR_RAISEDOUTER)
        Ring(Dc, R, Soft ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT, COLOR_3DDKSHADOW, Sides);
      else
        Ring(Dc, R, Soft ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT, Sides);
      Shrink(R, Sides);
    }
    if (Inner) {
      if (Inner & BDR_RAISEDINNER)
        Ring(Dc, R, Soft ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW, Sides);
      else
        Ring(Dc, R, Soft ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW, COLOR_3DLIGHT, Sides);
      Shrink(R, Sides);
    }
  }
  // R has shrunk by the rings drawn, so the middle does not paint over them, and BF_ADJUST hands
  // back this same inner box.
  if (Flags & BF_MIDDLE) Box(Dc, R.Left, R.Top, R.Right, R.Bottom, COLOR_BTNFACE);
  if (Flags & BF_ADJUST) Rect = R;
  return true;
}

namespace {

// A filled triangle pointing in the given direction, centred in R.
void Arrow(HDC Dc, const TRect& R, Cardinal Kind, COLORREF Color) {
  const Integer W = R.Right - R.Left, H = R.Bottom - R.Top;
  // A quarter of the smaller side, at least 1. In a 16 by 16 box Size is 4, and the up arrow has
  // rows 1, 3, 5 and 7 pixels wide at y 6 to 9.
  const Integer Size = std::max(1, std::min(W, H) / 4);
  const Integer Cx = R.Left + W / 2, Cy = R.Top + H / 2;
  for (Integer I = 0; I < Size; ++I) {
    switch (Kind) {
      case DFCS_SCROLLUP: BoxRgb(Dc, Cx - I, Cy - Size / 2 + I, Cx + I + 1, Cy - Size / 2 + I + 1, Color); break;
      case DFCS_SCROLLLEFT: BoxRgb(Dc, Cx - Size / 2 + I, Cy - I, Cx - Size / 2 + I + 1, Cy + I + 1, Color); break;
      case DFCS_SCROLLRIGHT: BoxRgb(Dc, Cx + Size / 2 - I, Cy - I, Cx + Size / 2 - I + 1, Cy + I + 1, Color); break;
      default: BoxRgb(Dc, Cx - I, Cy + Size / 2 - I, Cx + I + 1, Cy + Size / 2 - I + 1, Color); break;
    }
  }
}

}  // namespace

bool DrawFrameControl(HDC Dc, const TRect& Rect, Cardinal Type, Cardinal State) {
  TRect R = Rect;
  // R is a modifiable copy, which picks the TRect& overload below; passing Rect itself would call
  // this function again without end. The adjust flag is dropped because the caller's rectangle is
  // const.
  return DrawFrameControl(Dc, R, Type, State & ~Cardinal(DFCS_ADJUSTRECT));
}

bool DrawFrameControl(HDC Dc, TRect& Rect, Cardinal Type, Cardinal State) {
  if (!gdi::LookupDc(Dc)) return false;
  TRect R = Rect;
  const bool Inactive = State & DFCS_INACTIVE, Pushed = State & DFCS_PUSHED, Checked = State & DFCS_CHECKED;
  const COLORREF Mark = Inactive ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_WINDOWTEXT);
  if (Type == DFC_BUTTON) {
    const Cardinal Kind = State & 0xFF;
    if (Kind & DFCS_BUTTONPUSH) {
      const Cardinal Look = (State & DFCS_MONO) ? BF_MONO : (State & DFCS_FLAT) ? BF_FLAT : 0u;
      // BF_ADJUST shrinks the local R only; the caller's Rect changes just when DFCS_ADJUSTRECT is
      // set.
      DrawEdge(Dc, R, Pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST | Look);
      if (State & DFCS_ADJUSTRECT) Rect = R;
      return true;
    }
    // Check boxes and radio buttons: a square box of the smaller side.
    const Integer S = std::min(R.Right - R.Left, R.Bottom - R.Top);
    // Centres the square: in a 20 by 13 area S is 13 and the box starts 3 pixels from the left.
    // Right and bottom are filled in next.
    TRect B{R.Left + (R.Right - R.Left - S) / 2, R.Top + (R.Bottom - R.Top - S) / 2, 0, 0};
    B.Right = B.Left + S;
    B.Bottom = B.Top + S;
    const Integer Face = (Pushed || Inactive) ? COLOR_BTNFACE : COLOR_WINDOW;
    if (Kind & DFCS_BUTTONRADIO) {
      HDC D = Dc;
      HPEN Shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
      HBRUSH FaceBrush = CreateSolidBrush(GetSysColor(Face));
      HGDIOBJ OldPen = SelectObject(D, Shadow), OldBrush = SelectObject(D, FaceBrush);
      Ellipse(D, B.Left, B.Top, B.Right, B.Bottom);
      if (Checked) {
        HBRUSH Dot = CreateSolidBrush(Mark);
        HPEN DotPen = CreatePen(PS_SOLID, 1, Mark);
        SelectObject(D, Dot);
        SelectObject(D, DotPen);
        // The dot is inset by a third: with S = 13 the inset is 4, leaving a dot box 5 pixels
        // wide.
        const Integer In = S / 3;
        Ellipse(D, B.Left + In, B.Top + In, B.Right - In, B.Bottom - In);
        // The outline pen and face brush go back in first, because DeleteObject refuses an object
        // that is still selected.
        SelectObject(D, Shadow);
        SelectObject(D, FaceBrush);
        DeleteObject(Dot);
        DeleteObject(DotPen);
      }
      SelectObject(D, OldPen);
      SelectObject(D, OldBrush);
      DeleteObject(Shadow);
      DeleteObject(FaceBrush);
      return true;
    }
    TRect E = B;
    DrawEdge(Dc, E, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    Box(Dc, E.Left, E.Top, E.Right, E.Bottom, Face);
    if (Checked || (State & DFCS_BUTTON3STATE)) {
      // The tick: a short stroke down, then a longer one up, three pixels thick.
      const Integer W = E.Right - E.Left, H = E.Bottom - E.Top;
      // For a 9 by 9 inside, the stroke starts at column 1, row 3, goes down over 2 columns, then
      // up over 4, ending at column 6 on rows 1 to 3.
      const Integer X0 = E.Left + W / 5, Y0 = E.Top + H / 2 - 1;
      const Integer Down = std::max(1, W / 4), Up = std::max(1, W / 2);
      for (Integer I = 0; I < Down; ++I) BoxRgb(Dc, X0 + I, Y0 + I, X0 + I + 1, Y0 + I + 3, Mark);
      for (Integer I = 0; I < Up; ++I)
        BoxRgb(Dc, X0 + Down + I, Y0 + Down - I - 2 + 1, X0 + Down + I + 1, Y0 + Down - I + 2, Mark);
    }
    return true;
  }
  if (Type == DFC_SCROLL) {
    DrawEdge(Dc, R, Pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
    const Cardinal Kind = State & 0xFF;
    // The combo box button shows the down arrow. Arrow also falls back to pointing down for a kind
    // it does not list.
    Arrow(Dc, R, Kind == DFCS_SCROLLCOMBOBOX ? DFCS_SCROLLDOWN : Kind, Mark);
    return true;
  }
  return false;
}
