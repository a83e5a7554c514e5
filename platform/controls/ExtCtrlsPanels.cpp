// Panels, bevels, splitters, images, shapes, radio groups and scroll boxes.
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdDraw.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"

#include <algorithm>

void Frame3D(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, Integer Width) {
  ctl::Frame3D(Canvas->Handle(), Rect, TopColor, BottomColor, Width);
}

// --- TCustomPanel ---------------------------------------------------------------------

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  // csOpaque relies on Paint covering the whole client area with its frames and fill. A descendant
  // whose Paint leaves gaps must take the flag out.
  FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque, csDoubleClicks,
                   csReplicatable};
  SetBounds(0, 0, 185, 41);
  FColor = clBtnFace;
}

void TCustomPanel::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  Invalidate();
}

// A bevel that appears or disappears changes FrameWidth, and so the room AdjustClientRect leaves
// for aligned children. That is why this setter realigns, while the caption's alignment setters
// merely repaint.
void TCustomPanel::SetBevelInner(TPanelBevel Value) {
  if (FBevelInner == Value) return;
  FBevelInner = Value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelOuter(TPanelBevel Value) {
  if (FBevelOuter == Value) return;
  FBevelOuter = Value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelWidth(TBevelWidth Value) {
  // Clamping comes before the comparison, so setting 0 on a panel whose width is 1 counts as no
  // change and causes no new layout.
  if (Value < 1) Value = 1;
  if (FBevelWidth == Value) return;
  FBevelWidth = Value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBorderWidth(TBorderWidth Value) {
  if (Value < 0) Value = 0;
  if (FBorderWidth == Value) return;
  FBorderWidth = Value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetVerticalAlignment(TTextLayout Value) {
  if (FVerticalAlignment == Value) return;
  FVerticalAlignment = Value;
  Invalidate();
}

// Must add up the same parts that Paint draws, or children would overlap the frame. A border of 3
// with a single line, both bevels present and a bevel width of 2 gives 3 + 1 + 2 + 2 = 8 on each
// side. bvSpace takes room like a visible bevel.
Integer TCustomPanel::FrameWidth() const {
  Integer W = FBorderWidth + (FBorderStyle == bsSingle ? 1 : 0);
  if (FBevelOuter != bvNone) W += FBevelWidth;
  if (FBevelInner != bvNone) W += FBevelWidth;
  return W;
}

void TCustomPanel::AdjustClientRect(TRect& Rect) {
  const Integer W = FrameWidth();
  Rect = ctl::Inflate(Rect, -W, -W);
}

// Works from the outside in: each Frame3D call shrinks R by what it drew, so the order of the
// calls is the order of the rings. What remains of R after the inner bevel is filled and holds the
// caption.
void TCustomPanel::Paint() {
  TCanvas* C = Canvas();
  HDC Dc = C->Handle();
  TRect R = ClientRect();
  auto Colors = [](TPanelBevel B, TColor& Top, TColor& Bottom) {
    Top = B == bvLowered ? clBtnShadow : clBtnHighlight;
    Bottom = B == bvLowered ? clBtnHighlight : clBtnShadow;
  };
  if (FBorderStyle == bsSingle) ctl::Frame3D(Dc, R, clWindowFrame, clWindowFrame, 1);
  TColor Top, Bottom;
  if (FBevelOuter != bvNone) {
    Colors(FBevelOuter, Top, Bottom);
    // The lambda treats everything but bvLowered as raised, so bvSpace is overridden here: it
    // keeps its width but is drawn in the panel's own colour.
    if (FBevelOuter == bvSpace) Top = Bottom = Color();
    ctl::Frame3D(Dc, R, Top, Bottom, FBevelWidth);
  }
  ctl::Frame3D(Dc, R, Color(), Color(), FBorderWidth);
  if (FBevelInner != bvNone) {
    Colors(FBevelInner, Top, Bottom);
    if (FBevelInner == bvSpace) Top = Bottom = Color();
    ctl::Frame3D(Dc, R, Top, Bottom, FBevelWidth);
  }
  ctl::FillSolid(Dc, R, Color());
  if (!Caption().empty()) {
    C->SetFont(Font());
    // DT_VCENTER and DT_BOTTOM work only together with DT_SINGLELINE, so the vertical alignment
    // depends on the caption being drawn as one line.
    Cardinal Flags = DT_SINGLELINE | DT_EXPANDTABS;
    Flags |= FAlignment == taLeftJustify ? DT_LEFT : FAlignment == taRightJustify ? DT_RIGHT : DT_CENTER;
    Flags |= FVerticalAlignment == tlTop ? DT_TOP : FVerticalAlignment == tlBottom ? DT_BOTTOM : DT_VCENTER;
    ctl::DrawCaptionText(Dc, Caption(), R, Flags, Enabled(), Font()->Color());
  }
}

// These changes alter what Paint shows but not the frame's width, so a repaint is enough and no
// realign is needed. The message still goes on to the base class.
void TCustomPanel::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
    case CM_COLORCHANGED:
    case CM_ENABLEDCHANGED: Invalidate(); break;
    default: break;
  }
  TCustomControl::Dispatch(Message);
}

TPanel::TPanel(TComponent* AOwner) : TCustomPanel(AOwner) {}

// The defaults given here repeat the initial values of the fields and the colour set in the
// constructor. Change them together.
void TPanel::Publish(TPublisher<TPanel>& P) {
  P.Property("Alignment", &TPanel::Alignment, &TPanel::SetAlignment).Default(taCenter);
  P.Property("BevelInner", &TPanel::BevelInner, &TPanel::SetBevelInner).Default(bvNone);
  P.Property("BevelOuter", &TPanel::BevelOuter, &TPanel::SetBevelOuter).Default(bvRaised);
  P.Property("BevelWidth", &TPanel::BevelWidth, &TPanel::SetBevelWidth).Default(1);
  P.Property("BorderStyle", &TPanel::BorderStyle, &TPanel::SetBorderStyle).Default(bsNone);
  P.Property("BorderWidth", &TPanel::BorderWidth, &TPanel::SetBorderWidth).Default(0);
  P.Property("Color", &TPanel::Color, &TPanel::SetColor).Type(TColorTypeInfo()).Default(clBtnFace);
  P.Property("FullRepaint", &TPanel::FullRepaint, &TPanel::SetFullRepaint).Default(true);
  P.Property("Locked", &TPanel::Locked, &TPanel::SetLocked).Default(false);
  P.Property("VerticalAlignment", &TPanel::VerticalAlignment, &TPanel::SetVerticalAlignment).Default(tlCenter);
}

// --- TBevel ---------------------------------------------------------------------------

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) {
  FControlStyle.Include(csReplicatable);
  SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape Value) {
  if (FShape == Value) return;
  FShape = Value;
  Invalidate();
}

void TBevel::SetStyle(TBevelStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  Invalidate();
}

void TBevel::Paint() {
  HDC Dc = Canvas()->Handle();
  // C1 is the colour of the upper or left edge and C2 of the lower or right one. Swapping the two
  // is all that separates a lowered bevel from a raised one.
  const TColor C1 = FStyle == bsLowered ? clBtnShadow : clBtnHighlight;
  const TColor C2 = FStyle == bsLowered ? clBtnHighlight : clBtnShadow;
  const Integer W = FWidth, H = FHeight;
  switch (FShape) {
    case bsBox: {
      TRect R = ClientRect();
      ctl::Frame3D(Dc, R, C1, C2, 1);
      break;
    }
    case bsFrame: {
      // Two one-pixel rectangles, the second shifted by one pixel right and down, make a groove or
      // ridge. At 50 by 50 the first spans 0 to 49 and the second 1 to 50, so together they just
      // fill the bounds.
      TRect R = {0, 0, W - 1, H - 1};
      ctl::Frame3D(Dc, R, C1, C1, 1);
      R = {1, 1, W, H};
      ctl::Frame3D(Dc, R, C2, C2, 1);
      break;
    }
    case bsTopLine:
      ctl::Line(Dc, 0, 0, W, 0, C1);
      ctl::Line(Dc, 0, 1, W, 1, C2);
      break;
    case bsBottomLine:
      ctl::Line(Dc, 0, H - 2, W, H - 2, C1);
      ctl::Line(Dc, 0, H - 1, W, H - 1, C2);
      break;
    case bsLeftLine:
      ctl::Line(Dc, 0, 0, 0, H, C1);
      ctl::Line(Dc, 1, 0, 1, H, C2);
      break;
    case bsRightLine:
      ctl::Line(Dc, W - 2, 0, W - 2, H, C1);
      ctl::Line(Dc, W - 1, 0, W - 1, H, C2);
      break;
    case bsSpacer: break;
  }
}

void TBevel::Publish(TPublisher<TBevel>& P) {
  P.Property("Shape", &TBevel::Shape, &TBevel::SetShape).Default(bsBox);
  P.Property("Style", &TBevel::Style, &TBevel::SetStyle).Default(bsLowered);
}

// --- TSplitter ------------------------------------------------------------------------

TSplitter::TSplitter(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetAlign(alLeft);
  SetBounds(0, 0, 3, 100);
  FCursor = crHSplit;
  FColor = clBtnFace;
  FParentColor = true;
}

void TSplitter::SetBeveled(bool Value) {
  if (FBeveled == Value) return;
  FBeveled = Value;
  Invalidate();
}

void TSplitter::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  // MouseDown asks the resized control for a free notification so that this runs when it is
  // destroyed. Without it a later mouse move or release would use a dangling pointer.
  if (Operation == opRemove && AComponent == FControl) FControl = nullptr;
}

void TSplitter::Paint() {
  TCanvas* C = Canvas();
  HDC Dc = C->Handle();
  TRect R = ClientRect();
  ctl::FillSolid(Dc, R, Color());
  if (FBeveled) {
    // The rectangle grows by 2 along the splitter, which puts the frame's short ends outside the
    // client area and leaves just the long edges showing. A 3 by 100 vertical splitter gets {1,
    // -2, 2, 102}.
    if (Align() == alLeft || Align() == alRight) R = ctl::Inflate(R, -1, 2);
    else R = ctl::Inflate(R, 2, -1);
    ctl::Frame3D(Dc, R, clBtnHighlight, clBtnShadow, 1);
  }
}

// The visible control aligned to the same side whose edge touches the splitter.
TControl* TSplitter::FindControl() const {
  if (!FParent) return nullptr;
  // P starts at the splitter's top-left corner and moves just across the edge facing the control
  // to resize. With alLeft at 100 it is X = 99; with alRight at 200 and a width of 3 it is X =
  // 203, the neighbour's first column.
  TPoint P{FLeft, FTop};
  switch (Align()) {
    case alLeft: P.X -= 1; break;
    case alRight: P.X += FWidth; break;
    case alTop: P.Y -= 1; break;
    case alBottom: P.Y += FHeight; break;
    default: return nullptr;
  }
  for (Integer I = 0; I < FParent->ControlCount(); ++I) {
    TControl* C = FParent->Controls(I);
    if (C == this || !C->Visible() || (C->Align() != Align() && C->Align() != alClient)) continue;
    // A client-aligned control takes what the others leave, so it has no size of its own that a
    // drag could set.
    if (C->Align() == alClient) continue;
    if (ctl::Inside(C->BoundsRect(), P)) return C;
  }
  return nullptr;
}

// Starts a drag by recording the press position, the size before the drag and the largest size
// allowed. When no control is found FControl stays null, and that makes MouseMove and MouseUp
// ignore the rest of the gesture.
void TSplitter::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  TControl* C = FindControl();
  // The free notification moves along with FControl: the former control is released before the new
  // one is registered, so Notification hears about the one now in use.
  if (FControl != C) {
    if (FControl) FControl->RemoveFreeNotification(this);
    FControl = C;
    if (FControl) FControl->FreeNotification(this);
  }
  if (!FControl) return;
  FDownPos = {X, Y};
  const bool Horz = Align() == alLeft || Align() == alRight;
  FOldSize = Horz ? FControl->Width() : FControl->Height();
  FNewSize = FOldSize;
  // The room: the parent's client extent minus the other aligned controls' share.
  TRect Client = FParent->ClientRect();
  Integer Others = 0;
  for (Integer I = 0; I < FParent->ControlCount(); ++I) {
    TControl* O = FParent->Controls(I);
    if (O == FControl || !O->Visible()) continue;
    if (Horz && (O->Align() == alLeft || O->Align() == alRight)) Others += O->Width();
    if (!Horz && (O->Align() == alTop || O->Align() == alBottom)) Others += O->Height();
  }
  // The splitter is aligned too, so its own width is part of Others. In a parent 400 wide with a 3
  // pixel splitter and a right panel of 100, the limit is 400 - 103 - 30 = 267; the last 30 stay
  // free for the remaining area.
  FMaxSize = (Horz ? Client.Width() : Client.Height()) - Others - FMinSize;
  FSplit = 0;
  // With rsNone nothing is shown during the drag and the size changes on release. With rsUpdate
  // the control itself follows the mouse, so no line is needed.
  if (FResizeStyle == rsLine || FResizeStyle == rsPattern) {
    FLinePos = Horz ? FLeft : FTop;
    DrawLine();
  }
}

// An xor line on the parent's surface: drawn twice, it is gone.
void TSplitter::DrawLine() {
  if (!FParent) return;
  // FLineVisible follows the drawing by flipping on each call. The erasing call must find the same
  // FLinePos and bounds as the drawing call, or both lines would stay on the screen.
  FLineVisible = !FLineVisible;
  HDC Dc = GetDC(FParent->Handle());
  const bool Horz = Align() == alLeft || Align() == alRight;
  if (Horz) PatBlt(Dc, FLinePos, FTop, FWidth, FHeight, DSTINVERT);
  else PatBlt(Dc, FLeft, FLinePos, FWidth, FHeight, DSTINVERT);
  ReleaseDC(FParent->Handle(), Dc);
}

void TSplitter::UpdateSize(Integer X, Integer Y) {
  const bool Horz = Align() == alLeft || Align() == alRight;
  Integer Delta = Horz ? X - FDownPos.X : Y - FDownPos.Y;
  // A control on the right or bottom grows when the mouse moves left or up, so the movement counts
  // with the opposite sign.
  if (Align() == alRight || Align() == alBottom) Delta = -Delta;
  Integer S = FOldSize + Delta;
  // The minimum is tested after the maximum and therefore wins when the parent is too small for
  // both. With FMinSize 30 and FAutoSnap, a size of 14 snaps to 0 while 15 to 29 become 30;
  // without FAutoSnap all of them become 30.
  if (S > FMaxSize) S = FMaxSize;
  if (S < FMinSize) S = FAutoSnap && S < FMinSize / 2 ? 0 : FMinSize;
  bool Accept = true;
  // The handler gets the size after the limits were applied and may change it; its value is taken
  // as it is. When it refuses, FNewSize keeps the last accepted size.
  FOnCanResize(this, S, Accept);
  if (!Accept) return;
  FNewSize = S;
}

void TSplitter::ApplySize() {
  if (!FControl) return;
  const bool Horz = Align() == alLeft || Align() == alRight;
  if (Horz) FControl->SetWidth(FNewSize);
  else FControl->SetHeight(FNewSize);
  // The new size moves the neighbours' edges, so the parent lays out again, which brings the
  // splitter back against the resized control.
  if (FParent) FParent->Realign();
}

void TSplitter::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  if (!FControl || !Shift.Contains(ssLeft)) return;
  const Integer Old = FNewSize;
  UpdateSize(X, Y);
  // This also covers a refused size and a mouse that moves beyond a limit: there is no redraw and
  // no OnMoved while the accepted size stays the same.
  if (FNewSize == Old) return;
  if (FResizeStyle == rsUpdate) {
    ApplySize();
    FOnMoved(this);
    return;
  }
  if (FResizeStyle == rsLine || FResizeStyle == rsPattern) {
    // The old line has to be erased before FLinePos changes. The new position is where the
    // splitter will land: at 100 with alLeft, growing by 30 puts it at 130; at 300 with alRight,
    // growing by 20 puts it at 280.
    if (FLineVisible) DrawLine();
    const bool Horz = Align() == alLeft || Align() == alRight;
    const Integer Delta = FNewSize - FOldSize;
    const Integer Base = Horz ? FLeft : FTop;
    FLinePos = (Align() == alRight || Align() == alBottom) ? Base - Delta : Base + Delta;
    DrawLine();
  }
}

void TSplitter::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft || !FControl) return;
  // The line must go before ApplySize moves the controls, because inverting works only on the
  // pixels it was drawn over. For rsUpdate MouseMove has already applied the size and called
  // OnMoved.
  if (FLineVisible) DrawLine();
  if (FResizeStyle != rsUpdate && FNewSize != FOldSize) {
    ApplySize();
    FOnMoved(this);
  }
}

void TSplitter::Publish(TPublisher<TSplitter>& P) {
  P.Property("Align", &TSplitter::Align, &TSplitter::SetAlign).Default(alLeft);
  P.Property("AutoSnap", &TSplitter::AutoSnap, &TSplitter::SetAutoSnap).Default(true);
  P.Property("Beveled", &TSplitter::Beveled, &TSplitter::SetBeveled).Default(false);
  P.Property("Color", &TSplitter::Color, &TSplitter::SetColor).Type(TColorTypeInfo()).Default(clBtnFace);
  P.Property("Cursor", &TSplitter::Cursor, &TSplitter::SetCursor).Type(TCursorTypeInfo()).Default(crHSplit);
  P.Property("MinSize", &TSplitter::MinSize, &TSplitter::SetMinSize).Default(30);
  P.Property("ParentColor", &TSplitter::ParentColor, &TSplitter::SetParentColor).Default(true);
  P.Property("ResizeStyle", &TSplitter::ResizeStyle, &TSplitter::SetResizeStyle).Default(rsPattern);
  P.Property("OnCanResize", &TSplitter::OnCanResize, &TSplitter::SetOnCanResize);
  P.Property("OnMoved", &TSplitter::OnMoved, &TSplitter::SetOnMoved);
}

// --- TImage ---------------------------------------------------------------------------

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner), FPicture(std::make_unique<TPicture>()) {
  FControlStyle.Include(csReplicatable);
  FPicture->SetOnChange(TNotifyEvent(this, &TImage::PictureChanged));
  SetBounds(0, 0, 105, 105);
}

// The picture is destroyed after this body, when the image is already partly gone, so its change
// event must no longer lead back here.
TImage::~TImage() { FPicture->SetOnChange(nullptr); }

void TImage::SetPicture(TPicture* Value) { FPicture->Assign(Value); }

TCanvas* TImage::Canvas() {
  TGraphic* G = FPicture->Graphic();
  if (!G) {
    TBitmap B;
    B.SetSize(FWidth, FHeight);
    FPicture->SetGraphic(&B);
    // B ends with this block, so the canvas has to come from the graphic the picture now holds and
    // not from B.
    G = FPicture->Graphic();
  }
  auto* Bmp = dynamic_cast<TBitmap*>(G);
  if (!Bmp) throw EInvalidOperation("Can only modify an image if it contains a bitmap");
  return Bmp->Canvas();
}

void TImage::SetStretch(bool Value) {
  if (FStretch == Value) return;
  FStretch = Value;
  Invalidate();
}

void TImage::SetCenter(bool Value) {
  if (FCenter == Value) return;
  FCenter = Value;
  Invalidate();
}

void TImage::SetProportional(bool Value) {
  if (FProportional == Value) return;
  FProportional = Value;
  Invalidate();
}

void TImage::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  // Goes through PictureChanged because the flag must also reach the graphic itself; a repaint
  // alone would draw it with its former setting.
  PictureChanged(this);
}

void TImage::SetAutoSize(bool Value) {
  if (FAutoSize == Value) return;
  FAutoSize = Value;
  PictureChanged(this);
}

void TImage::PictureChanged(TObject*) {
  // Changes made to the graphic while it is drawn, or by the SetTransparent call below, would
  // otherwise come back here and invalidate the control again, from Paint without end.
  if (FDrawing) return;
  TGraphic* G = FPicture->Graphic();
  if (G) {
    // A metafile is always drawn transparently; other pictures as asked.
    if (!dynamic_cast<TMetafile*>(G) && G->Transparent() != FTransparent) {
      FDrawing = true;
      G->SetTransparent(FTransparent);
      FDrawing = false;
    }
    // A graphic without a size leaves the control's bounds alone, so it does not collapse to
    // nothing.
    if (FAutoSize && G->Width() > 0 && G->Height() > 0) SetBounds(FLeft, FTop, G->Width(), G->Height());
  }
  // This follows SetBounds so that a picture just auto-sized is compared with the control's new
  // size and not its old one.
  if (G && !G->Transparent() && !FStretch && !FCenter && G->Width() >= FWidth && G->Height() >= FHeight)
    FControlStyle.Include(csOpaque);
  else
    FControlStyle.Exclude(csOpaque);
  Invalidate();
}

// FStretch alone fills the control, distorting the picture if need be. FProportional alone only
// shrinks a picture that is too large; both together also enlarge a small one. Without a graphic
// the size is 0 by 0 unless FStretch is set.
TRect TImage::DestRect() {
  TGraphic* G = FPicture->Graphic();
  const Integer W = G ? G->Width() : 0, H = G ? G->Height() : 0;
  const Integer CW = FWidth, CH = FHeight;
  Integer DW = W, DH = H;
  if (FStretch || (FProportional && (W > CW || H > CH))) {
    if (FProportional && W > 0 && H > 0) {
      // The largest size of the picture's proportions that fits.
      if (static_cast<Int64>(CW) * H > static_cast<Int64>(CH) * W) {
        DH = CH;
        DW = static_cast<Integer>(static_cast<Int64>(W) * CH / H);
      } else {
        // Reached when the width is the tighter limit. A 200 by 100 picture in a control of 105 by
        // 105 gets DW = 105 and DH = 100 * 105 / 200 = 52. The 64-bit products keep large pictures
        // from overflowing.
        DW = CW;
        DH = static_cast<Integer>(static_cast<Int64>(H) * CW / W);
      }
    } else {
      DW = CW;
      DH = CH;
    }
  }
  TRect R = {0, 0, DW, DH};
  // The offset is negative when an unscaled picture is larger than the control: 205 pixels in 105
  // start at -50, which shows the middle part.
  if (FCenter) R = ctl::Offset(R, (CW - DW) / 2, (CH - DH) / 2);
  return R;
}

void TImage::Paint() {
  // The qualified name is needed: TImage::Canvas would return the canvas of the picture's bitmap,
  // and could even create one, instead of the control's surface.
  TCanvas* C = TGraphicControl::Canvas();
  TGraphic* G = FPicture->Graphic();
  if (!G || G->Empty()) return;
  FDrawing = true;
  // The guard clears the flag even when StretchDraw throws. Left set, it would make PictureChanged
  // ignore all later changes of the picture.
  TScopeGuard Guard([&] { FDrawing = false; });
  C->StretchDraw(DestRect(), G);
}

void TImage::Publish(TPublisher<TImage>& P) {
  P.Property("AutoSize", &TImage::AutoSize, &TImage::SetAutoSize).Default(false);
  P.Property("Center", &TImage::Center, &TImage::SetCenter).Default(false);
  P.Property("IncrementalDisplay", &TImage::IncrementalDisplay, &TImage::SetIncrementalDisplay).Default(false);
  P.Property("Picture", &TImage::Picture, &TImage::SetPicture);
  P.Property("Proportional", &TImage::Proportional, &TImage::SetProportional).Default(false);
  P.Property("Stretch", &TImage::Stretch, &TImage::SetStretch).Default(false);
  P.Property("Transparent", &TImage::Transparent, &TImage::SetTransparent).Default(false);
}

// --- TShape ---------------------------------------------------------------------------

TShape::TShape(TComponent* AOwner)
    : TGraphicControl(AOwner), FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>()) {
  FControlStyle.Include(csReplicatable);
  SetBounds(0, 0, 65, 65);
  FPen->SetOnChange(TNotifyEvent(this, &TShape::StyleChanged));
  FBrush->SetOnChange(TNotifyEvent(this, &TShape::StyleChanged));
}

// The settings are copied into the shape's own pen, which keeps its change handler, so the caller
// still owns Value. SetBrush does the same.
void TShape::SetPen(TPen* Value) { FPen->Assign(Value); }
void TShape::SetBrush(TBrush* Value) { FBrush->Assign(Value); }

TShape::~TShape() {
  FPen->SetOnChange(nullptr);
  FBrush->SetOnChange(nullptr);
}

void TShape::SetShape(TShapeType Value) {
  if (FShape == Value) return;
  FShape = Value;
  Invalidate();
}

void TShape::Paint() {
  TCanvas* C = Canvas();
  C->SetPen(FPen.get());
  C->SetBrush(FBrush.get());
  const Integer PW = FPen->Width();
  // The pen sits inside the bounds.
  Integer X = PW / 2, Y = PW / 2;
  // The outline is centred on the rectangle's edge, so half the pen is kept free on each side. At
  // 65 pixels with a pen of 3, X is 1 and W is 63, and the pen covers columns 0 to 64. Width 0
  // draws one pixel, so the correction below gives it the same rectangle as width 1.
  Integer W = FWidth - PW + 1, H = FHeight - PW + 1;
  if (PW == 0) {
    W -= 1;
    H -= 1;
  }
  if (FShape == stSquare || FShape == stRoundSquare || FShape == stCircle) {
    // The square shapes take the shorter side and are centred along the longer one: 80 by 50 with
    // a pen of 1 gives S = 50 and X = 15.
    const Integer S = std::min(W, H);
    X += (W - S) / 2;
    Y += (H - S) / 2;
    W = H = S;
  }
  switch (FShape) {
    case stRectangle:
    case stSquare: C->Rectangle(X, Y, X + W, Y + H); break;
    case stRoundRect:
    case stRoundSquare: {
      // RoundRect takes the full width and height of the corner ellipse, not its radius. A shorter
      // side of 65 gives 16.
      const Integer S = std::min(W, H) / 4;
      C->RoundRect(X, Y, X + W, Y + H, S, S);
      break;
    }
    case stEllipse:
    case stCircle: C->Ellipse(X, Y, X + W, Y + H); break;
  }
}

void TShape::Publish(TPublisher<TShape>& P) {
  P.Property("Brush", &TShape::Brush, &TShape::SetBrush);
  P.Property("Pen", &TShape::Pen, &TShape::SetPen);
  P.Property("Shape", &TShape::Shape, &TShape::SetShape).Default(stRectangle);
}

// --- TCustomRadioGroup ----------------------------------------------------------------

TCustomRadioGroup::TCustomRadioGroup(TComponent* AOwner)
    : TCustomGroupBox(AOwner), FItems(std::make_unique<TStringList>()) {
  FControlStyle.Exclude(csAcceptsControls);
  FItems->SetOnChange(TNotifyEvent(this, &TCustomRadioGroup::ItemsChanged));
}

TCustomRadioGroup::~TCustomRadioGroup() { FItems->SetOnChange(nullptr); }

TRadioButton* TCustomRadioGroup::Buttons(Integer Index) const {
  if (Index < 0 || Index >= ButtonCount())
    throw ERangeError("radio button " + IntToStr(Index) + " outside 0.." + IntToStr(ButtonCount() - 1));
  return FButtons[static_cast<size_t>(Index)];
}

void TCustomRadioGroup::SetItemIndex(Integer Value) {
  // While loading, the buttons do not exist yet, so the index is stored unchecked; Loaded tests it
  // against the items and sets the buttons.
  if (FComponentState.Contains(csLoading)) {
    FItemIndex = Value;
    return;
  }
  if (Value < -1 || Value >= FItems->Count())
    throw ERangeError("Radio group item index " + IntToStr(Value) + " outside -1.." + IntToStr(FItems->Count() - 1));
  // An equal index is not enough to return early: the button must also be checked, so that a call
  // with the same index can restore a lost check mark. Indexing FButtons relies on UpdateButtons
  // keeping one button for each item.
  if (FItemIndex == Value && (Value < 0 || FButtons[static_cast<size_t>(Value)]->Checked())) return;
  FItemIndex = Value;
  // FUpdating makes ButtonClick ignore clicks caused by SetChecked, so setting the index from code
  // does not call Click as a user's choice does.
  FUpdating = true;
  for (Integer I = 0; I < ButtonCount(); ++I) FButtons[static_cast<size_t>(I)]->SetChecked(I == Value);
  FUpdating = false;
}

void TCustomRadioGroup::SetColumns(Integer Value) {
  Value = std::clamp(Value, 1, 16);
  if (FColumns == Value) return;
  FColumns = Value;
  ArrangeButtons();
  Invalidate();
}

void TCustomRadioGroup::ButtonClick(TObject* Sender) {
  if (FUpdating) return;
  auto It = std::find(FButtons.begin(), FButtons.end(), Sender);
  // A button that reports a click without being checked does not change the index. The position in
  // FButtons is the item index, so the order of the vector must match Items.
  if (It == FButtons.end() || !(*It)->Checked()) return;
  FItemIndex = static_cast<Integer>(It - FButtons.begin());
  Click();
}

// Adds or removes buttons at the end until their number matches Items, then rewrites the state of
// all of them, since a change in Items does not tell which line it concerned. Pointers from
// Buttons stay valid while their index remains in range.
void TCustomRadioGroup::UpdateButtons() {
  FUpdating = true;
  while (ButtonCount() > FItems->Count()) {
    TRadioButton* B = FButtons.back();
    // The pointer leaves the vector before the button is deleted, so nothing that runs during the
    // deletion can find it there.
    FButtons.pop_back();
    delete B;
  }
  while (ButtonCount() < FItems->Count()) {
    // The buttons belong to the group: the form does not store them.
    auto* B = new TRadioButton(this);
    B->SetParent(this);
    B->SetOnClick(TNotifyEvent(this, &TCustomRadioGroup::ButtonClick));
    FButtons.push_back(B);
  }
  for (Integer I = 0; I < ButtonCount(); ++I) {
    TRadioButton* B = FButtons[static_cast<size_t>(I)];
    B->SetCaption(FItems->Strings(I));
    B->SetEnabled(Enabled());
    B->SetChecked(I == FItemIndex);
    // The group is entered with Tab at the checked button, or at the first one when none is
    // checked.
    B->SetTabStop(I == FItemIndex || (FItemIndex < 0 && I == 0));
  }
  FUpdating = false;
  ArrangeButtons();
}

void TCustomRadioGroup::ArrangeButtons() {
  if (FButtons.empty()) return;
  ctl::TMeasure C(Font());
  C->SetFont(Font());
  const Integer TH = C->TextHeight("0");
  // Rounded up, and the columns are filled from top to bottom: 5 buttons in 2 columns make 3 rows,
  // with buttons 0 to 2 in the first column and 3 and 4 in the second.
  const Integer Rows = (ButtonCount() + FColumns - 1) / FColumns;
  const Integer Top = TH + 2;
  const Integer Avail = std::max(0, FHeight - Top - 4);
  const Integer RowH = std::max(1, Avail / std::max(1, Rows));
  // At a width of 185 with 2 columns, ColW is 87, so the second column starts at 8 + 87 = 95 and
  // its buttons are 79 wide. The lower limit of 1 keeps a very small group from getting zero or
  // negative steps.
  const Integer ColW = std::max(1, (FWidth - 10) / FColumns);
  for (Integer I = 0; I < ButtonCount(); ++I) {
    const Integer Col = I / Rows, Row = I % Rows;
    FButtons[static_cast<size_t>(I)]->SetBounds(8 + Col * ColW, Top + Row * RowH + (RowH - 17) / 2, ColW - 8, 17);
  }
}

void TCustomRadioGroup::ItemsChanged(TObject*) {
  if (FComponentState.Contains(csLoading)) return;
  // When items go, the index falls back to the last one left: 4 becomes 2 with three items, and -1
  // with none. Loaded instead drops an index beyond the items to -1.
  if (FItemIndex >= FItems->Count()) FItemIndex = FItems->Count() - 1;
  UpdateButtons();
}

void TCustomRadioGroup::Loaded() {
  TCustomGroupBox::Loaded();
  if (FItemIndex >= FItems->Count()) FItemIndex = -1;
  UpdateButtons();
}

// Reports no children, because buttons stored with the form would come back in addition to those
// Loaded makes from Items.
void TCustomRadioGroup::GetChildren(TGetChildProc, TComponent*) {}

void TCustomRadioGroup::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SIZE:
      // The base class handles the resize first, so the buttons are arranged after its own work;
      // the return keeps the message from reaching it twice.
      TCustomGroupBox::Dispatch(Message);
      ArrangeButtons();
      return;
    case CM_ENABLEDCHANGED:
      // Child buttons have an enabled state of their own, so the group's state is passed on to
      // each of them.
      for (TRadioButton* B : FButtons) B->SetEnabled(Enabled());
      break;
    case CM_FONTCHANGED: ArrangeButtons(); break;
    default: break;
  }
  TCustomGroupBox::Dispatch(Message);
}

TRadioGroup::TRadioGroup(TComponent* AOwner) : TCustomRadioGroup(AOwner) {}

void TRadioGroup::Publish(TPublisher<TRadioGroup>& P) {
  P.Property("Columns", &TRadioGroup::Columns, &TRadioGroup::SetColumns).Default(1);
  // Items before ItemIndex, so that the index finds its button.
  P.Property("Items", &TRadioGroup::Items, &TRadioGroup::SetItems);
  P.Property("ItemIndex", &TRadioGroup::ItemIndex, &TRadioGroup::SetItemIndex).Default(-1);
}

// --- TScrollBox ----------------------------------------------------------------------

TScrollBox::TScrollBox(TComponent* AOwner) : TScrollingWinControl(AOwner) {
  FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  SetBounds(0, 0, 185, 41);
  FColor = clBtnFace;
  SetAutoScroll(true);
}

TScrollBox::~TScrollBox() = default;

void TScrollBox::CreateParams(TCreateParams& Params) {
  TScrollingWinControl::CreateParams(Params);
  Params.Style |= WS_HSCROLL | WS_VSCROLL;
  if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TScrollBox::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  // The border is a window style read in CreateParams, so an existing window must be created anew
  // to show it. Without a handle the stored value is picked up when the window is first created.
  if (HandleAllocated()) RecreateWnd();
}

void TScrollBox::Publish(TPublisher<TScrollBox>& P) {
  P.Property("AutoScroll", &TScrollBox::AutoScroll, &TScrollBox::SetAutoScroll).Default(true);
  P.Property("BorderStyle", &TScrollBox::BorderStyle, &TScrollBox::SetBorderStyle).Default(bsSingle);
  P.Property("Color", &TScrollBox::Color, &TScrollBox::SetColor).Type(TColorTypeInfo()).Default(clBtnFace);
  P.Property("HorzScrollBar", &TScrollBox::HorzScrollBar, &TScrollBox::SetHorzScrollBar);
  P.Property("VertScrollBar", &TScrollBox::VertScrollBar, &TScrollBox::SetVertScrollBar);
}
