// Shapes: the framed boxes of titles, legends, labels, marks and annotations.
#include "chart/engine/procs/PlotProcs.h"

#include "platform/classes/Filer.h"
#include "platform/rtl/RtlMath.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Holds the look of a framed box and paints it on the canvas of its panel. Setters store a value
// and ask the panel to repaint, and the brush, pen, shadow, font and gradient objects report their
// own changes through the same RepaintParentChange handler. DrawShape is the way in for painting:
// it lays down shadow, fill, outline and bevel in that order, using DrawShapeShadow, DrawOutline
// and RotatedCorners. These steps share the canvas's current pen and brush, so each relies on what
// was set just before it.
constexpr Integer RoundCorner = 16;
constexpr const char* CornerOutside = ": a rotated corner lies outside the coordinate range";

}  // namespace

// --- Brush and pen ------------------------------------------------------------------------

TPlotCustomShapeBrushPen::TPlotCustomShapeBrushPen() {
  const TNotifyEvent Handler(this, &TPlotCustomShapeBrushPen::RepaintParentChange);
  FBrush.reset(NewBrush(Handler));
  FPen = std::make_unique<TChartPen>(Handler);
  FVisible = true;
}

TPlotCustomShapeBrushPen::~TPlotCustomShapeBrushPen() = default;

// Replaces the brush with a fresh one from NewBrush but keeps its settings. The old brush lives
// until the function returns so that it can be copied from; a pointer to it kept elsewhere dangles
// afterwards.
void TPlotCustomShapeBrushPen::RecreateBrush() {
  std::unique_ptr<TChartBrush> Old = std::move(FBrush);
  FBrush.reset(NewBrush(TNotifyEvent(this, &TPlotCustomShapeBrushPen::RepaintParentChange)));
  if (Old) FBrush->Assign(Old.get());
}

// Without a panel there is nothing to notify, so the value goes straight into the field.
void TPlotCustomShapeBrushPen::SetVisible(bool Value) {
  if (FParentPanel) FParentPanel->ChangeBooleanField(FVisible, Value);
  else FVisible = Value;
}

void TPlotCustomShapeBrushPen::RepaintParentChange(TObject* Sender) {
  (void)Sender;
  RepaintParent();
}

void TPlotCustomShapeBrushPen::RepaintParent() {
  if (FParentPanel) FParentPanel->InvalidateWindow();
}

// A source of another type, or null, goes to TPersistent::Assign and nothing is copied here.
void TPlotCustomShapeBrushPen::TakeSettingsFrom(TPersistent* Source) {
  auto* S = dynamic_cast<TPlotCustomShapeBrushPen*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  FBrush->Assign(S->Brush());
  FPen->Assign(S->Pen());
  SetVisible(S->Visible());
}

// --- Shape ---------------------------------------------------------------------------------

TPlotCustomShape::TPlotCustomShape(TCustomPlotPanel* Panel) {
  BindToPanel(Panel);
  const TNotifyEvent Handler(this, &TPlotCustomShapeBrushPen::RepaintParentChange);
  FShadow = std::make_unique<TPlotShadow>(Handler);
  // Descendants with other shadow defaults call their own InitShadow again.
  InitShadow(FShadow.get());
  FFont = std::make_unique<TPlotFont>(Handler);
}

TPlotCustomShape::~TPlotCustomShape() = default;

// Sets the current values and the defaults to the same pair, so a new shadow starts out equal to
// its defaults. Change both together.
void TPlotCustomShape::InitShadow(TPlotShadow* Shadow) {
  Shadow->SetColor(clBlack);
  Shadow->SetBothSizes(3);
  Shadow->SetDefaultColor(clBlack);
  Shadow->SetDefaultSize(3);
}

void TPlotCustomShape::SetBevel(TBevelCut Value) {
  if (FBevel == Value) return;
  FBevel = Value;
  RepaintParent();
}

void TPlotCustomShape::SetBevelWidth(Integer Value) {
  if (FBevelWidth == Value) return;
  FBevelWidth = Value;
  RepaintParent();
}

void TPlotCustomShape::SetColor(TColor Value) {
  if (FParentPanel) FParentPanel->ChangeIntegerField(FColor, Value);
  else FColor = Value;
}

// Null removes the shadow; anything else is copied into this shape's own shadow, which is created
// first if needed.
void TPlotCustomShape::SetShadow(TPlotShadow* Value) {
  if (!Value) {
    FShadow.reset();
    RepaintParent();
    return;
  }
  EnsureShadow()->Assign(Value);
}

// Brings back a shadow that SetShadow(nullptr) removed, starting from the InitShadow values.
TPlotShadow* TPlotCustomShape::EnsureShadow() {
  if (!FShadow) {
    FShadow = std::make_unique<TPlotShadow>(TNotifyEvent(this, &TPlotCustomShapeBrushPen::RepaintParentChange));
    InitShadow(FShadow.get());
  }
  return FShadow.get();
}

void TPlotCustomShape::SetShapeStyle(TChartObjectShapeStyle Value) {
  if (FShapeStyle == Value) return;
  FShapeStyle = Value;
  RepaintParent();
}

void TPlotCustomShape::SetTextFormat(TTextFormat Value) {
  if (FTextFormat == Value) return;
  FTextFormat = Value;
  RepaintParent();
}

void TPlotCustomShape::SetTransparent(bool Value) {
  if (FParentPanel) FParentPanel->ChangeBooleanField(FTransparent, Value);
  else FTransparent = Value;
}

// The range is checked before the field is touched, so a value such as 101 throws and leaves the
// old setting in place.
void TPlotCustomShape::SetTransparency(TPlotTransparency Value) {
  if (Value < 0 || Value > 100) throw ERangeError("transparency " + IntToStr(Value) + " outside 0..100");
  if (FTransparency == Value) return;
  FTransparency = Value;
  RepaintParent();
}

// The gradient is created on first request, so merely calling this allocates one; painting tests
// FGradient directly instead.
TPlotGradient* TPlotCustomShape::Gradient() {
  if (!FGradient) FGradient.reset(NewGradient(TNotifyEvent(this, &TPlotCustomShapeBrushPen::RepaintParentChange)));
  return FGradient.get();
}

void TPlotCustomShape::SetGradient(TPlotGradient* Value) {
  if (!Value) {
    FGradient.reset();
    RepaintParent();
  } else {
    Gradient()->Assign(Value);
  }
}

// Copies the shape's own settings first, then lets the base copy brush, pen and visibility. A
// source that is only a TPlotCustomShapeBrushPen therefore still passes on those three.
void TPlotCustomShape::TakeSettingsFrom(TPersistent* Source) {
  if (auto* S = dynamic_cast<TPlotCustomShape*>(Source)) {
    SetBevel(S->Bevel());
    SetBevelWidth(S->BevelWidth());
    SetColor(S->Color());
    FFont->Assign(S->Font());
    SetGradient(S->GradientIfAny());
    SetShapeStyle(S->ShapeStyle());
    SetShadow(S->Shadow());
    SetTextFormat(S->TextFormat());
    SetTransparent(S->Transparent());
    SetTransparency(S->Transparency());
  }
  TPlotCustomShapeBrushPen::TakeSettingsFrom(Source);
}

// Turns the corners about the centre of Rect, counterclockwise on a canvas whose Y grows
// downwards. For Rect 0,0,100,50 and Angle 90 the centre is 50,25, and the top left corner, at
// offset -50,-25, lands on 25,75.
TFourPoints TPlotCustomShape::RotatedCorners(const TRect& Rect, Integer Angle) {
  Integer CX, CY;
  RectCenter(Rect, CX, CY);
  const Double A = Angle * M_PI / 180.0, S = std::sin(A), C = std::cos(A);
  const TPoint Corners[4] = {{Rect.Left, Rect.Top}, {Rect.Right, Rect.Top}, {Rect.Right, Rect.Bottom},
                             {Rect.Left, Rect.Bottom}};
  TFourPoints P;
  for (size_t I = 0; I < 4; ++I) {
    // Converting to Double before subtracting keeps extreme coordinates from overflowing Integer.
    const Double DX = Double(Corners[I].X) - CX, DY = Double(Corners[I].Y) - CY;
    P[I] = {RoundIntChecked(CX + DX * C + DY * S, CornerOutside),
            RoundIntChecked(CY - DX * S + DY * C, CornerOutside)};
  }
  return P;
}

// Draws with whatever pen and brush the canvas holds. Rotation takes precedence over the style,
// and so does a canvas that handles full rotation, so rounded corners appear only in the remaining
// case.
void TPlotCustomShape::DrawOutline(const TRect& Rect, Integer Angle, Integer Z) {
  TCanvas3D* C = FParentPanel->Canvas3D();
  if (Angle >= 1) {
    const TFourPoints P = RotatedCorners(Rect, Angle);
    C->PolygonPoints(P.data(), 3);
  } else if (C->HandlesFullRotation()) {
    C->RectangleAtDepth(Rect, Z);
  } else if (FShapeStyle == fosRoundRectangle) {
    C->RoundRectOfRect(Rect, RoundCorner, RoundCorner);
  } else {
    C->RectangleOfRect(Rect);
  }
}

void TPlotCustomShape::DrawShapeShadow(const TRect& Rect, Integer Angle, Integer Z) {
  TCanvas3D* C = FParentPanel->Canvas3D();
  if (Angle == 0 && FShapeStyle == fosRectangle) {
    const bool Flat = !C->HandlesFullRotation();
    if (Flat) C->BeginFlatSection();
    FShadow->DrawForRectAtDepth(C, Rect, Z);
    if (Flat) C->EndFlatSection();
  }
  if (FTransparency <= 0) return;
  Integer H = FShadow->HorizSize(), V = FShadow->VertSize();
  // A visible pen widens the offset by its width: sizes 3 and 3 with a pen of 1 give 4 and 4,
  // moving 10,10,60,40 to 14,14,64,44.
  if (std::max(H, V) > 0 && FPen->Visible()) {
    H += FPen->Width();
    V += FPen->Width();
  }
  // Leaves the canvas with a clear pen and the shadow's colour, so DrawShape must set its own
  // brush and pen after this call.
  C->Pen()->SetStyle(psClear);
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(FShadow->Color());
  const TRect Moved{Rect.Left + H, Rect.Top + V, Rect.Right + H, Rect.Bottom + V};
  TPlotBlend* Blend = FShadow->Transparency() > 0 ? C->StartBlend(Moved, FShadow->Transparency()) : nullptr;
  DrawOutline(Moved, Angle, Z);
  if (Blend) C->FinishBlend(Blend);
}

// A transparent shape returns before the panel check, so it may lack a panel; any other shape
// throws without one.
void TPlotCustomShape::DrawShape(const TRect& Rect, Integer Angle, Integer Z) {
  if (FTransparent) return;
  if (!FParentPanel) throw EInvalidOperation("a shape without a panel cannot draw");
  TCanvas3D* C = FParentPanel->Canvas3D();
  TPlotBlend* Blend = nullptr;
  // The blend opens before the first stroke and closes after the last, so shape and bevel fade
  // together. A rotated shape reaches beyond Rect, hence the bounds of its turned corners.
  if (FTransparency > 0) {
    TRect B = Rect;
    if (Angle != 0) {
      const TFourPoints P = RotatedCorners(Rect, Angle);
      B = PolygonBounds(P.data(), 4);  // right and bottom one past the largest coordinates
    }
    Blend = C->StartBlend(B, FTransparency);
  }
  if (FShadow && FShadow->LargerSize() != 0 && FBrush->Style() != bsClear) DrawShapeShadow(Rect, Angle, Z);
  if (FGradient && FGradient->Visible()) {
    if (Angle < 1) {
      FGradient->FillGradientRect(C, Rect, FShapeStyle == fosRoundRectangle ? RoundCorner : 0);
    } else {
      TFourPoints P = RotatedCorners(Rect, Angle);
      if (C->HandlesFullRotation()) FGradient->FillQuadAtDepth(C, P, Z);
      else FGradient->FillQuad(C, P);
    }
    // The outline must not cover the gradient.
    C->Brush()->SetStyle(bsClear);
  } else {
    C->ApplyBrushColor(FBrush.get(), FColor, FParentPanel->EffectiveBackColor());
  }
  C->ApplyPen(FPen.get());
  DrawOutline(Rect, Angle, Z);
  // The bevel is drawn from an upright rectangle, so rotated shapes go without it.
  if (Angle == 0) {
    TRect R = Rect;
    DrawBevelFrame(C, FBevel, R, 0, FBevelWidth);
  }
  if (Blend) C->FinishBlend(Blend);
}

void TPlotCustomShape::DefineProperties(TFiler* Filer) {
  TPlotCustomShapeBrushPen::DefineProperties(Filer);
  // Older stored charts kept the shadow as two plain values.
  Filer->DefineProperty(
      "ShadowColor",
      [this](TReader* R) {
        TColor C = clBlack;
        // The colour may be stored as an identifier or as a number; an unknown identifier stops
        // the read with its name in the message.
        if (R->NextValue() == vaIdent) {
          Integer V = 0;
          const std::string Ident = R->ReadIdent();
          if (!IdentToColor(Ident, V)) throw EReadError("Invalid property value " + Ident);
          C = V;
        } else {
          C = R->ReadInteger();
        }
        EnsureShadow()->SetColor(C);
      },
      nullptr, false);
  Filer->DefineProperty(
      "ShadowSize",
      [this](TReader* R) {
        // The single stored number becomes both the horizontal and the vertical size.
        const Integer Size = R->ReadInteger();
        EnsureShadow()->SetBothSizes(Size);
      },
      nullptr, false);
}

void TPlotShape::Publish(TPublisher<TPlotShape>& P) { PublishShapeSettings(P); }
