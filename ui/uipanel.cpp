/*
 * Paints a panel itself when the stock drawing will not do: when some bevel edges are off or the
 * parent must show through. Transparency needs several parts together: a window style set at
 * creation, no background erasing, and invalidating the parent's area underneath on each repaint
 * request, move or realign, so that old pixels are replaced.
 */
#include "ui/uipanel.h"

#include "platform/graphics/Gdi.h"
#include "ui/uiutils.h"

#include <algorithm>

TuiCustomEdgePanel::TuiCustomEdgePanel(TComponent* AOwner) : TCustomPanel(AOwner) {
  SetControlStyle(TControlStyle(ControlStyle()).Exclude(csSetCaption));
}

void TuiCustomEdgePanel::SetBevelEdges(TBevelEdges Value) {
  if (FBevelEdges == Value) return;
  FBevelEdges = Value;
  Invalidate();
}

void TuiCustomEdgePanel::SetPaintTransparent(bool Value) {
  if (FPaintTransparent == Value) return;
  FPaintTransparent = Value;
  // The extended style is applied when the window is created, so an existing window has to be
  // rebuilt for CreateParams to take effect.
  if (HandleAllocated()) RecreateWnd();
  Invalidate();
}

void TuiCustomEdgePanel::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  if (FPaintTransparent) Params.ExStyle |= WS_EX_TRANSPARENT;
}

void TuiCustomEdgePanel::Invalidate() {
  if (FPaintTransparent && Parent() && Parent()->HandleAllocated()) {
    const TRect R = BoundsRect();
    InvalidateRect(Parent()->Handle(), &R, true);
    for (Integer I = 0; I < ControlCount(); ++I) Controls(I)->Invalidate();
  }
  inherited::Invalidate();
}

void TuiCustomEdgePanel::AlignControls(TControl* AControl, TRect& Rect) {
  inherited::AlignControls(AControl, Rect);
  if (FPaintTransparent) Invalidate();
}

void TuiCustomEdgePanel::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_ERASEBKGND:
      if (FPaintTransparent) {
        // Claiming the erase as done leaves the parent's pixels in place behind the panel.
        Message.Result = 1;
        return;
      }
      break;
    case WM_MOVE:
      inherited::Dispatch(Message);
      if (FPaintTransparent) Invalidate();
      return;
    default: break;
  }
  inherited::Dispatch(Message);
}

void TuiCustomEdgePanel::Paint() {
  const TBevelEdges All{beLeft, beTop, beRight, beBottom};
  if (FBevelEdges == All && !FPaintTransparent) {
    inherited::Paint();
    return;
  }
  TCanvas* C = Canvas();
  TRect R = ClientRect();
  C->Brush()->SetColor(Color());
  C->Brush()->SetStyle(bsSolid);
  if (!FPaintTransparent) C->FillRect(R);
  const Byte Sides = static_cast<Byte>(FBevelEdges.Bits());
  auto Bevel = [&](TBevelCut Cut) {
    if (Cut == bvNone) return;
    const TColor First = Cut == bvLowered ? clBtnShadow : clBtnHighlight;
    const TColor Second = Cut == bvLowered ? clBtnHighlight : clBtnShadow;
    FrameSides(C, R, First, Second, BevelWidth(), Sides);
    // The rectangle shrinks on all four sides, even where an edge is not drawn, so the contents do
    // not shift when edges change.
    R = {R.Left + BevelWidth(), R.Top + BevelWidth(), R.Right - BevelWidth(), R.Bottom - BevelWidth()};
  };
  Bevel(BevelOuter());
  if (BorderWidth() > 0) {
    FrameSides(C, R, Color(), Color(), BorderWidth(), fsAll);
    R = {R.Left + BorderWidth(), R.Top + BorderWidth(), R.Right - BorderWidth(), R.Bottom - BorderWidth()};
  }
  Bevel(BevelInner());
  if (!Caption().empty()) {
    C->Brush()->SetStyle(bsClear);
    C->SetFont(Font());
    const Integer H = C->TextHeight("W");
    // Centres one text line by hand: between top 0 and bottom 41, a height of 13 gives 14 to 27.
    R.Top = (R.Top + R.Bottom - H) / 2;
    R.Bottom = R.Top + H;
    Cardinal Format = DT_EXPANDTABS | DT_VCENTER | DT_SINGLELINE;
    Format |= Alignment() == taLeftJustify ? DT_LEFT : Alignment() == taRightJustify ? DT_RIGHT : DT_CENTER;
    DrawText(C->Handle(), Caption().substr(0, 255), R, Format);
    C->Brush()->SetStyle(bsSolid);
  }
}
