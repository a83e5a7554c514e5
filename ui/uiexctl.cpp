/*
 * Paints a caption inside a frame and margins. Paint fills the background unless transparent,
 * draws the frame, then asks TextArea for the space left and clips to it. DrawLabelText serves
 * twice: first to measure, when the text is not aligned to the top, and then to draw. Measuring
 * and drawing must share font, width and wrapping flags, or the text would be placed for a height
 * it does not have.
 */
#include "ui/uiexctl.h"

#include "platform/controls/StdDraw.h"
#include "platform/graphics/Gdi.h"

TuiSuperLabel::TuiSuperLabel(TComponent* AOwner) : TCustomLabel(AOwner) {
  SetAutoSize(false);
  SetBounds(Left(), Top(), 100, 25);
}

// The generated setters repaint only on a real change. Nothing else needs updating, since Paint
// computes the text area afresh.
#define SUPERLABEL_SETTER(Name, Type)          \
  void TuiSuperLabel::Set##Name(Type Value) { \
    if (F##Name == Value) return;             \
    F##Name = Value;                          \
    Invalidate();                             \
  }
SUPERLABEL_SETTER(BorderStyle, TBorderStyle)
SUPERLABEL_SETTER(Ctl3D, bool)
SUPERLABEL_SETTER(BorderColor, TColor)
SUPERLABEL_SETTER(LeftMargin, Byte)
SUPERLABEL_SETTER(TopMargin, Byte)
SUPERLABEL_SETTER(RightMargin, Byte)
SUPERLABEL_SETTER(BottomMargin, Byte)
SUPERLABEL_SETTER(VerticalAlignment, TuiVAlignment)
#undef SUPERLABEL_SETTER

TRect TuiSuperLabel::TextArea() {
  TRect R = ClientRect();
  // Pixels the frame takes beside the margins. For a 100 by 25 label with the etched frame and
  // initial margins, the area runs from 2 to 98 across (99 - 1) and from 4 (2 + 2) to 23 (24 - 1)
  // down.
  Integer LeftTop = 0, RightBottom = 0;
  if (FBorderStyle == bsSingle) {
    if (FCtl3D) {
      // The etched frame takes the last column and row as well.
      --R.Right;
      --R.Bottom;
      LeftTop = 2;
      RightBottom = 1;
    } else {
      LeftTop = RightBottom = 1;
    }
  }
  R.Top += FTopMargin + LeftTop;
  R.Left += FLeftMargin + LeftTop;
  R.Right -= FRightMargin + RightBottom;
  R.Bottom -= FBottomMargin + RightBottom;
  if (R.Left >= R.Right) R.Right = R.Left;
  if (R.Top >= R.Bottom) R.Bottom = R.Top;
  return R;
}

Integer TuiSuperLabel::DrawLabelText(TRect& Rect, Cardinal Flags) {
  std::string Text = GetLabelText();
  // An empty caption measures as one line, so that it sits where a line would.
  if ((Flags & DT_CALCRECT) && (Text.empty() || (ShowAccelChar() && Text == "&"))) Text = " ";
  if (!ShowAccelChar()) Flags |= DT_NOPREFIX;
  TCanvas* C = Canvas();
  C->SetFont(Font());
  if (!Enabled()) C->Font()->SetColor(clGrayText);
  HDC Dc = C->Handle();
  // The text goes out through GDI directly, so colour and background mode are set on the device
  // context itself.
  SetTextColor(Dc, static_cast<COLORREF>(ColorToRGB(C->Font()->Color())));
  SetBkMode(Dc, TRANSPARENT);
  DrawText(Dc, Text, Rect, Flags);
  return Rect.Height() + 1;
}

void TuiSuperLabel::Paint() {
  TCanvas* C = Canvas();
  TRect R = ClientRect();
  if (!Transparent()) {
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Color());
    C->FillRect(R);
  }
  if (FBorderStyle == bsSingle) {
    if (FCtl3D) {
      C->Brush()->SetColor(clBtnHighlight);
      // The light rectangle lies one pixel right of and below the dark one, which is drawn second
      // and wins where they cross; the offset gives the etched look.
      C->FrameRect({R.Left + 1, R.Top + 1, R.Right, R.Bottom});
      C->Brush()->SetColor(clBtnShadow);
      C->FrameRect({R.Left, R.Top, R.Right - 1, R.Bottom - 1});
    } else {
      C->Brush()->SetColor(FBorderColor);
      C->FrameRect(R);
    }
  } else if (ComponentState().Contains(csDesigning)) {
    C->Brush()->SetColor(static_cast<TColor>(0x808080));
    C->FrameRect(R);
  }
  TRect T = TextArea();
  HDC Dc = C->Handle();
  // The saved state is restored at the end, so the clipping does not outlive this paint.
  const Integer Saved = SaveDC(Dc);
  IntersectClipRect(Dc, T.Left, T.Top, T.Right, T.Bottom);
  Cardinal Flags = DT_EXPANDTABS | (WordWrap() ? Cardinal(DT_WORDBREAK) : 0u);
  if (FVerticalAlignment != vaTop) {
    // Starts with no height but the full width, so that wrapped text is measured at the width it
    // is drawn in.
    TRect M{T.Left, T.Top, T.Right, T.Top};
    DrawLabelText(M, Flags | DT_CALCRECT);
    const Integer OldBottom = T.Bottom;
    T.Bottom = T.Top + M.Height();
    // In an area from 4 to 23, a text 13 high first ends at 17: centring shifts it by 3 to 7..20,
    // bottom alignment by 6 to 10..23. A text taller than the area gives a negative shift, and the
    // clipping cuts what sticks out.
    const Integer Shift = FVerticalAlignment == vaCenter ? (OldBottom - T.Bottom) / 2 : OldBottom - T.Bottom;
    T.Top += Shift;
    T.Bottom += Shift;
  }
  switch (Alignment()) {
    case taRightJustify: Flags |= DT_RIGHT; break;
    case taCenter: Flags |= DT_CENTER; break;
    default: Flags |= DT_LEFT; break;
  }
  C->Brush()->SetStyle(bsClear);
  DrawLabelText(T, Flags);
  RestoreDC(Dc, Saved);
}

void TuiSuperLabel::Publish(TPublisher<TuiSuperLabel>& P) {
  using L = TuiSuperLabel;
  // The defaults repeat the members' initial values; change both together, because a value equal
  // to its default is not stored.
  P.Property("Alignment", &L::Alignment, &L::SetAlignment).Default(taLeftJustify);
  P.Property("BorderStyle", &L::BorderStyle, &L::SetBorderStyle).Default(bsNone);
  P.Property("Ctl3D", &L::Ctl3D, &L::SetCtl3D).Default(true);
  P.Property("BorderColor", &L::BorderColor, &L::SetBorderColor).Type(TColorTypeInfo()).Default(clWindowFrame);
  P.Property("LeftMargin", &L::LeftMargin, &L::SetLeftMargin).Default(0);
  // Stored against its initial value, so that a margin of 0 is kept.
  P.Property("TopMargin", &L::TopMargin, &L::SetTopMargin).Default(2);
  P.Property("RightMargin", &L::RightMargin, &L::SetRightMargin).Default(0);
  P.Property("BottomMargin", &L::BottomMargin, &L::SetBottomMargin).Default(0);
  P.Property("VerticalAlignment", &L::VerticalAlignment, &L::SetVerticalAlignment).Default(vaTop);
  P.Property("WordWrap", &L::WordWrap, &L::SetWordWrap).Default(false);
  P.Property("FocusControl", &L::FocusControl, &L::SetFocusControl);
  P.Property("ShowAccelChar", &L::ShowAccelChar, &L::SetShowAccelChar).Default(true);
  P.Property("Transparent", &L::Transparent, &L::SetTransparent).Default(false);
  P.Property("Color", &L::Color, &L::SetColor).Type(TColorTypeInfo()).Default(clBtnFace);
  P.Property("ParentColor", &L::ParentColor, &L::SetParentColor).Default(true);
}
