/*
 * Draws and drives two kinds of picture button. Both paint through DrawButtonGlyph, which places
 * one image of a glyph strip beside the caption and picks that image from the button state.
 * TBitBtn builds on TButton and adds preset kinds and a glyph face. TSpeedButton runs its own
 * state machine: mouse events and SetDown move FState and FDown, UpdateExclusive carries a change
 * to the peers under the same parent, and Paint settles FState against Enabled before it draws.
 * Setters that affect the look store the value and invalidate, so the change shows at the next
 * paint.
 */
#include "platform/controls/Buttons.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdDraw.h"
#include "platform/graphics/Gdi.h"

#include <algorithm>

// Glyph and caption are laid out as one block: its length is measured along the layout axis,
// Margin places it there, and each part is centred on the other axis. A null or empty Glyph and an
// empty Caption drop out with size 0.
void DrawButtonGlyph(TCanvas* Canvas, TRect R, TBitmap* Glyph, TNumGlyphs NumGlyphs, TButtonState State,
                     const std::string& Caption, TButtonLayout Layout, Integer Margin, Integer Spacing,
                     bool Enabled, TColor TextColor) {
  // The caption is measured and drawn on the device context itself, so the
  // canvas's font must be selected into it first.
  Canvas->RequiredState();
  HDC Dc = Canvas->Handle();
  // Must be at least 1, because the strip width is divided by it to get the width of one image.
  NumGlyphs = std::clamp(NumGlyphs, 1, 4);
  const bool HasGlyph = Glyph && !Glyph->Empty();
  const Integer GW = HasGlyph ? Glyph->Width() / NumGlyphs : 0, GH = HasGlyph ? Glyph->Height() : 0;
  TRect TextR = {0, 0, R.Width(), 0};
  if (!Caption.empty()) DrawText(Dc, Caption, TextR, DT_CALCRECT | DT_SINGLELINE);
  const Integer TW = Caption.empty() ? 0 : TextR.Width(), TH = Caption.empty() ? 0 : TextR.Height();
  const bool Horz = Layout == blGlyphLeft || Layout == blGlyphRight;
  // The gap counts only when both parts are present, and a negative Spacing works as 0.
  const Integer Gap = (HasGlyph && !Caption.empty()) ? std::max(Spacing, 0) : 0;
  const Integer Total = Horz ? GW + Gap + TW : GH + Gap + TH;
  const Integer Avail = Horz ? R.Width() : R.Height();
  // A negative Margin centres the block. With R 100 wide, a 16 pixel glyph, a gap of 4 and a 40
  // pixel caption, Total is 60 and Start is 20, so blGlyphLeft puts the glyph at 20 and the text
  // at 40.
  Integer Start = Margin < 0 ? (Avail - Total) / 2 : Margin;
  TPoint GlyphPos, TextPos;
  switch (Layout) {
    case blGlyphLeft:
      GlyphPos = {R.Left + Start, R.Top + (R.Height() - GH) / 2};
      TextPos = {GlyphPos.X + GW + Gap, R.Top + (R.Height() - TH) / 2};
      break;
    case blGlyphRight:
      TextPos = {R.Left + Start, R.Top + (R.Height() - TH) / 2};
      // A fixed Margin sends the parts to opposite edges: with 5, the text starts 5 from the left
      // and the glyph ends 5 from the right. A centred block has to stay together, so the next
      // line then puts the glyph straight after the text and the gap.
      GlyphPos = {R.Right - Start - GW, R.Top + (R.Height() - GH) / 2};
      if (Margin < 0) GlyphPos.X = TextPos.X + TW + Gap;
      break;
    case blGlyphTop:
      GlyphPos = {R.Left + (R.Width() - GW) / 2, R.Top + Start};
      TextPos = {R.Left + (R.Width() - TW) / 2, GlyphPos.Y + GH + Gap};
      break;
    case blGlyphBottom:
      TextPos = {R.Left + (R.Width() - TW) / 2, R.Top + Start};
      // The same split as for blGlyphRight, from top to bottom.
      GlyphPos = {R.Left + (R.Width() - GW) / 2, R.Bottom - Start - GH};
      if (Margin < 0) GlyphPos.Y = TextPos.Y + TH + Gap;
      break;
  }
  if (HasGlyph) {
    // Image 0 stands in for a state the strip has no picture for; a strip of two shows it for
    // bsDown and bsExclusive as well.
    Integer Index = 0;
    if (State == bsDisabled && NumGlyphs > 1) Index = 1;
    else if (State == bsDown && NumGlyphs > 2) Index = 2;
    else if (State == bsExclusive && NumGlyphs > 3) Index = 3;
    const COLORREF Key = static_cast<COLORREF>(ColorToRGB(Glyph->TransparentColor()));
    if (State == bsDisabled && NumGlyphs < 2) {
      // No picture for the disabled state: an embossed shape of the up image.
      TDibImage* Img = Glyph->Image();
      // The order of the passes matters: the highlight goes down first, one pixel to the right and
      // below, and the shadow is then drawn over it, so the shadow wins where the two overlap.
      for (Integer Pass = 0; Pass < 2 && Img; ++Pass)
        for (Integer Y = 0; Y < GH; ++Y)
          for (Integer X = 0; X < GW; ++X) {
            const COLORREF C = Img->GetColor(X, Y) & 0xFFFFFF;
            if (C == Key) continue;
            // Weighted brightness from 0 to 255. Light pixels are left out of the relief: pure
            // yellow gives 226 and is skipped, pure red gives 76 and is drawn.
            const Integer Lum = (GetRValue(C) * 30 + GetGValue(C) * 59 + GetBValue(C) * 11) / 100;
            if (Lum >= 192) continue;
            if (Pass == 0) SetPixelV(Dc, GlyphPos.X + X + 1, GlyphPos.Y + Y + 1, ctl::Rgb(clBtnHighlight));
            else SetPixelV(Dc, GlyphPos.X + X, GlyphPos.Y + Y, ctl::Rgb(clBtnShadow));
          }
    } else {
      // Images lie side by side, so image 2 of a strip with 16 pixel images starts at X 32. Pixels
      // of the Key colour are not copied.
      TransparentBlt(Dc, GlyphPos.X, GlyphPos.Y, GW, GH, Glyph->Canvas()->Handle(), Index * GW, 0, GW, GH, Key);
    }
  }
  if (!Caption.empty()) {
    TRect T = {TextPos.X, TextPos.Y, TextPos.X + TW, TextPos.Y + TH};
    ctl::DrawCaptionText(Dc, Caption, T, DT_CENTER | DT_VCENTER | DT_SINGLELINE, Enabled, TextColor);
  }
}

// --- TBitBtn --------------------------------------------------------------------------

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner), FGlyph(std::make_unique<TBitmap>()) {
  FGlyph->SetOnChange(TNotifyEvent(this, &TBitBtn::GlyphChanged));
}

// The bitmap is destroyed after this body has run; without the reset it could still call back into
// a button that is half gone.
TBitBtn::~TBitBtn() { FGlyph->SetOnChange(nullptr); }

void TBitBtn::SetGlyph(TBitmap* Value) {
  FGlyph->Assign(Value);
  // A strip of square images says how many it holds.
  if (!FGlyph->Empty() && FGlyph->Height() > 0 && FGlyph->Width() % FGlyph->Height() == 0) {
    // A 32x16 strip gives 2 and replaces the earlier count. An 80x16 strip gives 5, which is out
    // of range, so the count stays as it was.
    const Integer N = FGlyph->Width() / FGlyph->Height();
    if (N >= 1 && N <= 4) FNumGlyphs = N;
  }
  Invalidate();
}

void TBitBtn::SetNumGlyphs(TNumGlyphs Value) {
  Value = std::clamp(Value, 1, 4);
  if (FNumGlyphs == Value) return;
  FNumGlyphs = Value;
  Invalidate();
}

namespace {
struct TKindInfo {
  const char* Caption;
  TModalResult Result;
};
// Indexed directly by TBitBtnKind, so the entries must keep the order of that enum; a new kind
// needs its row at the same place.
const TKindInfo KindInfos[] = {
    {"", mrNone},       {"OK", mrOk},       {"Cancel", mrCancel}, {"&Help", mrNone},
    {"&Yes", mrYes},    {"&No", mrNo},      {"&Close", mrNone},   {"Abort", mrAbort},
    {"&Retry", mrRetry}, {"&Ignore", mrIgnore}, {"&All", mrAll},
};
}  // namespace

// Choosing bkCustom only records the kind; caption, modal result and flags keep the values they
// have.
void TBitBtn::SetKind(TBitBtnKind Value) {
  if (FKind == Value) return;
  FKind = Value;
  if (Value == bkCustom) return;
  const TKindInfo& K = KindInfos[Value];
  // While loading, a stored caption and result come after and win.
  SetCaption(K.Caption);
  SetModalResult(K.Result);
  if (Value == bkOK || Value == bkYes) SetDefault(true);
  if (Value == bkCancel || Value == bkNo) SetCancel(true);
  Invalidate();
}

void TBitBtn::SetLayout(TButtonLayout Value) {
  if (FLayout == Value) return;
  FLayout = Value;
  Invalidate();
}

void TBitBtn::SetMargin(Integer Value) {
  // Negative values fold into -1 before the comparison, so setting -7 on a centred button changes
  // nothing and causes no repaint.
  if (Value < -1) Value = -1;
  if (FMargin == Value) return;
  FMargin = Value;
  Invalidate();
}

void TBitBtn::SetSpacing(Integer Value) {
  if (FSpacing == Value) return;
  FSpacing = Value;
  Invalidate();
}

// With bkClose and a parent form, the form is closed first and the inherited call goes to
// TButtonControl, stepping over TButton::Click. Without a form the button clicks like any other
// kind.
void TBitBtn::Click() {
  // A close button closes its form.
  if (FKind == bkClose)
    if (TCustomForm* Form = GetParentForm()) {
      Form->Close();
      TButtonControl::Click();
      return;
    }
  TButton::Click();
}

// A pressed face moves one pixel right and down. Disabled takes precedence over pressed, and
// bsExclusive is not used here, so a fourth image in the strip is not shown by this class.
void TBitBtn::PaintFace(TCanvas* C, TRect R) {
  if (FPressed) R = ctl::Offset(R, 1, 1);
  C->SetFont(Font());
  DrawButtonGlyph(C, R, FGlyph.get(), FNumGlyphs, !Enabled() ? bsDisabled : FPressed ? bsDown : bsUp, Caption(),
                  FLayout, FMargin, FSpacing, Enabled(), Font()->Color());
}

// The defaults repeat the initial values of the fields in the class; change both together.
void TBitBtn::Publish(TPublisher<TBitBtn>& P) {
  P.Property("Glyph", &TBitBtn::Glyph, &TBitBtn::SetGlyph);
  P.Property("Kind", &TBitBtn::Kind, &TBitBtn::SetKind).Default(bkCustom);
  P.Property("Layout", &TBitBtn::Layout, &TBitBtn::SetLayout).Default(blGlyphLeft);
  P.Property("Margin", &TBitBtn::Margin, &TBitBtn::SetMargin).Default(-1);
  P.Property("NumGlyphs", &TBitBtn::NumGlyphs, &TBitBtn::SetNumGlyphs).Default(1);
  P.Property("Spacing", &TBitBtn::Spacing, &TBitBtn::SetSpacing).Default(4);
  P.Property("Style", &TBitBtn::Style, &TBitBtn::SetStyle).Default(bsAutoDetect);
}

// --- TSpeedButton ---------------------------------------------------------------------

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner), FGlyph(std::make_unique<TBitmap>()) {
  SetBounds(0, 0, 23, 22);
  // csOpaque is left out because FTransparent starts as true; SetTransparent keeps the two
  // opposite from then on.
  FControlStyle = {csCaptureMouse, csDoubleClicks};
  FColor = clBtnFace;
  FParentColor = false;
  FGlyph->SetOnChange(TNotifyEvent(this, &TSpeedButton::GlyphChanged));
}

TSpeedButton::~TSpeedButton() { FGlyph->SetOnChange(nullptr); }

// A button that is down when it joins a group releases the peer that was down there, and hands the
// group its own AllowAllUp.
void TSpeedButton::SetGroupIndex(Integer Value) {
  if (FGroupIndex == Value) return;
  FGroupIndex = Value;
  UpdateExclusive();
}

void TSpeedButton::SetDown(bool Value) {
  // A button outside a group cannot latch, so a request to go down turns into a request to be up.
  if (FGroupIndex == 0) Value = false;
  if (Value == FDown) return;
  // Refuses to leave the group with no button down. Peers are still released, because
  // UpdateExclusive writes their fields directly instead of coming through here.
  if (FDown && !FAllowAllUp && !Value) return;
  FDown = Value;
  if (Value) {
    if (FState == bsUp) Invalidate();
    FState = bsExclusive;
  } else {
    FState = bsUp;
  }
  Invalidate();
  // Runs after FDown is set, since UpdateExclusive releases peers only if this button is down.
  if (Value) UpdateExclusive();
}

void TSpeedButton::SetAllowAllUp(bool Value) {
  if (FAllowAllUp == Value) return;
  FAllowAllUp = Value;
  UpdateExclusive();
}

// Tells the peers of the group: one down at a time, one AllowAllUp for all.
void TSpeedButton::UpdateExclusive() {
  if (FGroupIndex == 0 || !FParent) return;
  for (Integer I = 0; I < FParent->ControlCount(); ++I) {
    // Other kinds of control under the parent give null here and are passed over.
    auto* B = dynamic_cast<TSpeedButton*>(FParent->Controls(I));
    if (!B || B == this || B->FGroupIndex != FGroupIndex) continue;
    // Writing the peer's fields avoids both the refusal in SetDown and a recursion back into this
    // method. AllowAllUp is copied below even when this button is up.
    if (FDown && B->FDown) {
      B->FDown = false;
      B->FState = bsUp;
      B->Invalidate();
    }
    B->FAllowAllUp = FAllowAllUp;
  }
}

void TSpeedButton::SetFlat(bool Value) {
  if (FFlat == Value) return;
  FFlat = Value;
  Invalidate();
}

void TSpeedButton::SetGlyph(TBitmap* Value) {
  FGlyph->Assign(Value);
  if (!FGlyph->Empty() && FGlyph->Height() > 0 && FGlyph->Width() % FGlyph->Height() == 0) {
    const Integer N = FGlyph->Width() / FGlyph->Height();
    if (N >= 1 && N <= 4) FNumGlyphs = N;
  }
  Invalidate();
}

void TSpeedButton::SetNumGlyphs(TNumGlyphs Value) {
  Value = std::clamp(Value, 1, 4);
  if (FNumGlyphs == Value) return;
  FNumGlyphs = Value;
  Invalidate();
}

void TSpeedButton::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  if (Value) FControlStyle.Exclude(csOpaque);
  else FControlStyle.Include(csOpaque);
  Invalidate();
}

void TSpeedButton::SetLayout(TButtonLayout Value) {
  if (FLayout == Value) return;
  FLayout = Value;
  Invalidate();
}

void TSpeedButton::SetMargin(Integer Value) {
  if (Value < -1) Value = -1;
  if (FMargin == Value) return;
  FMargin = Value;
  Invalidate();
}

void TSpeedButton::SetSpacing(Integer Value) {
  if (FSpacing == Value) return;
  FSpacing = Value;
  Invalidate();
}

void TSpeedButton::Paint() {
  TCanvas* C = Canvas();
  HDC Dc = C->Handle();
  const TRect R = ClientRect();
  // Enabling and disabling only invalidate the button, so FState catches up here. Disabling also
  // ends a press in progress, which makes the later MouseUp do nothing; enabling brings a latched
  // button back to bsExclusive.
  if (!Enabled()) {
    FState = bsDisabled;
    FDragging = false;
  } else if (FState == bsDisabled) {
    FState = FDown && FGroupIndex != 0 ? bsExclusive : bsUp;
  }
  const bool Pressed = FState == bsDown || FState == bsExclusive;
  if (FFlat) {
    // A flat, transparent button that is not pressed is not filled, so what lies behind it stays
    // visible. The frame below is sunken when pressed and raised under the mouse.
    if (!FTransparent || Pressed) ctl::FillSolid(Dc, R, Color());
    TRect F = R;
    if (Pressed) ctl::Frame3D(Dc, F, clBtnShadow, clBtnHighlight, 1);
    else if (FMouseInControl && Enabled()) ctl::Frame3D(Dc, F, clBtnHighlight, clBtnShadow, 1);
  } else {
    ctl::DrawButtonFace(Dc, R, Pressed, false, Color());
  }
  if (FState == bsExclusive && !FFlat) {
    // A latched button shows the light dither of its face.
    TRect In = ctl::Inflate(R, -2, -2);
    // Odd rows start one pixel further right, which makes a checkerboard: with In.Left 2, row 2
    // sets pixels 2, 4, 6 and row 3 sets 3, 5, 7. It is drawn before the glyph so that it lies
    // beneath it.
    for (Integer Y = In.Top; Y < In.Bottom; ++Y)
      for (Integer X = In.Left + ((Y & 1)); X < In.Right; X += 2) SetPixelV(Dc, X, Y, ctl::Rgb(clBtnHighlight));
  }
  TRect Face = ctl::Inflate(R, -2, -2);
  if (Pressed) Face = ctl::Offset(Face, 1, 1);
  C->SetFont(Font());
  DrawButtonGlyph(C, Face, FGlyph.get(), FNumGlyphs, FState, Caption(), FLayout, FMargin, FSpacing, Enabled(),
                  Font()->Color());
}

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !Enabled()) return;
  // A latched button keeps its look while it is held, but the press is still tracked so that
  // MouseUp can release it.
  if (!FDown) {
    FState = bsDown;
    Invalidate();
  }
  FDragging = true;
}

void TSpeedButton::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  if (!FDragging) return;
  // Dragging off the button shows the state it would fall back to, and dragging back in shows it
  // pressed again. FDown does not change until MouseUp.
  TButtonState New = FDown ? bsExclusive : bsUp;
  if (ctl::Inside(ClientRect(), {X, Y})) New = FDown ? bsExclusive : bsDown;
  if (New != FState) {
    FState = New;
    Invalidate();
  }
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft || !FDragging) return;
  FDragging = false;
  const bool Inside = ctl::Inside(ClientRect(), {X, Y});
  if (FGroupIndex == 0) {
    FState = bsUp;
    Invalidate();
  } else if (Inside) {
    // In a group without AllowAllUp, SetDown refuses to release a down button, so FDown stays true
    // and the button remains latched.
    SetDown(!FDown);
    if (FDown) FState = bsExclusive;
  } else {
    FState = FDown ? bsExclusive : bsUp;
    Invalidate();
  }
  // Comes last, so a click handler sees the final Down value. It also runs when the group refused
  // the release.
  if (Inside) Click();
}

void TSpeedButton::MouseEnter() {
  FMouseInControl = true;
  // The flag is tracked for each button, but only the flat look depends on it, so others need no
  // repaint.
  if (FFlat && Enabled()) Invalidate();
  TGraphicControl::MouseEnter();
}

void TSpeedButton::MouseLeave() {
  FMouseInControl = false;
  if (FFlat && Enabled()) Invalidate();
  TGraphicControl::MouseLeave();
}

void TSpeedButton::Click() { TGraphicControl::Click(); }

void TSpeedButton::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_DIALOGCHAR:
      // The accelerator runs Click alone. Latching belongs to MouseUp, so Down does not change
      // from the keyboard. Result 1 and the early return mark the key as handled.
      if (IsAccel(static_cast<Word>(Message.WParam), Caption()) && Enabled() && Visible() && FParent &&
          FParent->Showing()) {
        Click();
        Message.Result = 1;
        return;
      }
      break;
    case CM_ENABLEDCHANGED:
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED: Invalidate(); break;
    default: break;
  }
  TGraphicControl::Dispatch(Message);
}

// GroupIndex stands ahead of Down because SetDown forces false while the index is 0; applying the
// properties in this order keeps a latched state.
void TSpeedButton::Publish(TPublisher<TSpeedButton>& P) {
  P.Property("AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp).Default(false);
  P.Property("GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex).Default(0);
  P.Property("Down", &TSpeedButton::Down, &TSpeedButton::SetDown).Default(false);
  P.Property("Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat).Default(false);
  P.Property("Glyph", &TSpeedButton::Glyph, &TSpeedButton::SetGlyph);
  P.Property("Layout", &TSpeedButton::Layout, &TSpeedButton::SetLayout).Default(blGlyphLeft);
  P.Property("Margin", &TSpeedButton::Margin, &TSpeedButton::SetMargin).Default(-1);
  P.Property("NumGlyphs", &TSpeedButton::NumGlyphs, &TSpeedButton::SetNumGlyphs).Default(1);
  P.Property("Spacing", &TSpeedButton::Spacing, &TSpeedButton::SetSpacing).Default(4);
  P.Property("Transparent", &TSpeedButton::Transparent, &TSpeedButton::SetTransparent).Default(true);
  P.Property("Color", &TSpeedButton::Color, &TSpeedButton::SetColor).Type(TColorTypeInfo()).Default(clBtnFace);
}
