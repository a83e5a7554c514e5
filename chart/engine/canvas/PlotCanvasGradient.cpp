// Gradients, shadows and transparency blending.
#include "chart/engine/canvas/PlotCanvas.h"

#include "chart/engine/canvas/PlotCanvasInternal.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <utility>

using namespace plotcanvas;

namespace {
// Channels are kept as signed Integer so that RampColor can hold differences in the same type: a
// ramp from 255 down to 0 has a difference of -255.
struct TChannels {
  Integer R = 0, G = 0, B = 0;
};
TChannels Split(TColor C) {
  const COLORREF V = ColorToColorRef(C);
  return {GetRValue(V), GetGValue(V), GetBValue(V)};
}
// Clamps before narrowing to Byte, because a plain cast would wrap: 256 would become 0 and turn a
// bright channel dark. Ramps can leave 0..255 when the balance makes their exponent negative.
TColor Join(Integer R, Integer G, Integer B) {
  auto Clamp = [](Integer V) { return static_cast<Byte>(std::clamp(V, 0, 255)); };
  return static_cast<TColor>(RGB(Clamp(R), Clamp(G), Clamp(B)));
}
// Takes the plain mean of the three channels with integer division, so pure red (255, 0, 0)
// becomes 85 in each channel.
TColor Gray(TColor C) {
  const TChannels S = Split(C);
  const Integer A = (S.R + S.G + S.B) / 3;
  return Join(A, A, A);
}

// Colour I of a ramp from S to E over denominator N.
TColor RampColor(const TChannels& S, const TChannels& E, Integer I, Integer N, Integer Balance) {
  const TChannels D{E.R - S.R, E.G - S.G, E.B - S.B};
  // A balance of 50 is the straight ramp: I = 0 gives S exactly and I = N gives E exactly. From 0
  // to 255 with I = 1 and N = 2 a channel is 127. N must not be 0 here, which the callers ensure
  // by returning early or by using at least 1.
  if (Balance == 50) return Join(S.R + D.R * I / N, S.G + D.G * I / N, S.B + D.B * I / N);
  // Any other balance bends the ramp. The exponent is 0.5 for balance 0 and 2.0 for balance 100,
  // so a higher balance stays near S for longer: halfway along, with I = 127 and N = 255, X is
  // about 0.71 for 0 and 0.25 for 100. The formula would give 1.25 for 50, which is why that value
  // needs its own branch above.
  const Double X = std::pow((I + 1.0) / (N + 1.0), 0.015 * Balance + 0.5);
  return Join(S.R + R(D.R * X), S.G + R(D.G * X), S.B + R(D.B * X));
}

// Fills rectangles in changing colours: through the device's stock brush
// when it has one, else through one solid brush per colour.
class TBandPainter {
public:
  explicit TBandPainter(HDC Dc) : FDc(Dc) {}
  // Frees only the brush created here. The stock brush is never put into FBrush, since stock
  // objects belong to the system.
  ~TBandPainter() {
    if (FBrush) DeleteObject(FBrush);
  }
  // Right and bottom are exclusive, as for FillRect. Empty or inverted rectangles are skipped, and
  // the rasterisers rely on this: their strips shrink to nothing at the centre or start with no
  // height in a corner.
  void Fill(Integer L, Integer T, Integer R, Integer B, TColor Color) {
    if (L >= R || T >= B) return;
    // Neighbouring bands of equal colour share one brush. The test of FHandle is needed for the
    // first call: FColor starts as clNone, so a first fill in clNone would otherwise be taken as
    // prepared already and have no brush.
    if (Color != FColor || !FHandle) {
      FColor = Color;
      if (PlotHasDCBrushColor) {
        SetDCBrushColor(FDc, ColorToColorRef(Color));
        FHandle = GetStockObject(DC_BRUSH);
      } else {
        // The old brush can go before the new one exists because it is handed to FillRect and not
        // selected into Dc by this class.
        if (FBrush) DeleteObject(FBrush);
        FBrush = CreateSolidBrush(ColorToColorRef(Color));
        FHandle = FBrush;
      }
    }
    const TRect Rc{L, T, R, B};
    FillRect(FDc, Rc, FHandle);
  }

private:
  HDC FDc;
  HBRUSH FBrush = nullptr;
  // Not owned: it refers either to the stock brush or to the brush that FBrush owns.
  HGDIOBJ FHandle = nullptr;
  TColor FColor = clNone;
};

// The ellipses of a radial gradient, from the rim (End) to the centre (Start).
void RadialRaster(TPlotCanvas* Canvas, const TRect& Rc, TColor Start, TColor End, Integer Balance, Integer RadialX,
                  Integer RadialY) {
  const TRect N = NormalizedRect(Rc);
  const Integer W = N.Right - N.Left, H = N.Bottom - N.Top;
  // The longer side sets the number of steps, capped at 255, so even a very large rectangle takes
  // no more than 256 ellipses.
  Integer A = std::min(255, std::max(W, H));
  if (A <= 0) return;
  const Double Unit = 1.0 / A;
  const TChannels S = Split(Start), E = Split(End);
  const Double Scale = Balance == 50 ? Unit : 1.0;
  const Double DR = (E.R - S.R) * Scale, DG = (E.G - S.G) * Scale, DB = (E.B - S.B) * Scale;
  // Unit keeps the old count, so with an odd side the outermost ellipse is one step smaller than
  // the rectangle. For 101 by 100 pixels the loop starts at I = 100 with Unit = 1/101, giving a
  // half width of 50 instead of 50.5.
  if (W % 2 != 0 || H % 2 != 0) --A;
  TPen* Pen = Canvas->Pen();
  TBrush* Brush = Canvas->Brush();
  const TPenStyle OldPen = Pen->Style();
  const TColor OldBrush = Brush->Color();
  const TBrushStyle OldBrushStyle = Brush->Style();
  // Without the clear pen each ellipse would get an outline, which would show as rings in the
  // gradient.
  Pen->SetStyle(psClear);
  HDC Dc = Canvas->DeviceContext();
  // The whole rectangle takes the rim colour first, since the ellipses leave its corners bare, and
  // more of it when RadialX or RadialY moves the centre.
  TBandPainter(Dc).Fill(N.Left, N.Top, N.Right, N.Bottom, End);
  const Double CX = (N.Left + N.Right) * 0.5 + RadialX + 1, CY = (N.Top + N.Bottom) * 0.5 + RadialY + 1;
  // Ellipse below draws straight on Dc instead of through the canvas, so this call has to come
  // after the pen change and before the stock brush is selected.
  Canvas->SyncObjects();
  HGDIOBJ OldSel = nullptr;
  if (PlotHasDCBrushColor) OldSel = SelectObject(Dc, GetStockObject(DC_BRUSH));
  // Counts down so that each smaller ellipse is painted over the larger one before it. Counting up
  // would leave only the last and largest visible.
  for (Integer I = A; I >= 0; --I) {
    TColor C;
    if (Balance == 50) {
      C = Join(S.R + R(DR * I), S.G + R(DG * I), S.B + R(DB * I));
    } else {
      // The same curve as in RampColor; at I = A it reaches 1, so the outermost ellipse has
      // exactly the End colour.
      const Double X = std::pow((I + 1.0) / (A + 1.0), 0.015 * Balance + 0.5);
      C = Join(S.R + R(DR * X), S.G + R(DG * X), S.B + R(DB * X));
    }
    // Both half axes shrink in proportion, keeping the shape of the rectangle. For 200 by 100
    // pixels A is 200, and I = 100 gives 50 and 25. At I = 0 both are zero.
    const Double HW = W * 0.5 * Unit * I, HH = H * 0.5 * Unit * I;
    if (PlotHasDCBrushColor) {
      SetDCBrushColor(Dc, ColorToColorRef(C));
      Ellipse(Dc, R(CX - HW), R(CY - HH), R(CX + HW), R(CY + HH));
    } else {
      Brush->SetColor(C);
      Canvas->EllipseIn(R(CX - HW), R(CY - HH), R(CX + HW), R(CY + HH));
    }
  }
  // The brush that was selected before goes back into Dc, so that later drawing doesn't use the
  // stock brush by accident.
  if (OldSel) SelectObject(Dc, OldSel);
  Pen->SetStyle(OldPen);
  Brush->SetColor(OldBrush);
  Brush->SetStyle(OldBrushStyle);
}

// Picks the way to paint a gradient: ellipses for the radial direction, two half ramps when a
// middle colour applies, and otherwise one ramp over the whole rectangle. ClipRadial is false when
// the caller has already set a clip that must survive this call.
void GradientFill(TCustomPlotGradient* G, TPlotCanvas* Canvas, const TRect& Rc, Integer Corner, bool ClipRadial) {
  TColor S = G->StartColor(), M = G->MidColor(), E = G->EndColor();
  if (Canvas->IsMonochrome()) {
    S = Gray(S);
    // clNone marks the absence of a colour. Averaging its channels would turn it into a real gray.
    if (M != clNone) M = Gray(M);
    E = Gray(E);
  }
  if (Corner > 0) Canvas->ClipToRoundRect(Rc, Corner);
  const TGradientDirection D = G->Direction();
  if (D == gdRadial) {
    // Inside a clip already made here or by the caller, a second clip would
    // lose the outer one when both are undone (clips do not nest).
    if (ClipRadial && Corner <= 0) Canvas->ClipToRect(NormalizedRect(Rc));
    RadialRaster(Canvas, Rc, S, E, G->Balance(), G->RadialX(), G->RadialY());
    if (ClipRadial && Corner <= 0) Canvas->RestoreClip();
  } else if (G->HasMidColor() && D != gdDiagonalUp && D != gdDiagonalDown) {
    // Both halves use the same midpoint as their common edge, so there is neither gap nor overlap.
    // A rectangle from 0 to 101 is cut at 50 into halves of 50 and 51 pixels.
    const Integer MY = (Rc.Top + Rc.Bottom) / 2, MX = (Rc.Left + Rc.Right) / 2;
    const TRect TopHalf{Rc.Left, Rc.Top, Rc.Right, MY}, BottomHalf{Rc.Left, MY, Rc.Right, Rc.Bottom};
    const TRect LeftHalf{Rc.Left, Rc.Top, MX, Rc.Bottom}, RightHalf{MX, Rc.Top, Rc.Right, Rc.Bottom};
    switch (D) {
      // In this direction FillBands paints its first colour at the bottom, so S lies at the bottom
      // edge, M at the cut and E at the top edge.
      case gdTopBottom:
        Canvas->GradientFillRect(TopHalf, M, E, D, 50);
        Canvas->GradientFillRect(BottomHalf, S, M, D, 50);
        break;
      // FillBands swaps the two colours for this direction, so each half gets its upper colour
      // first: S at the top, M at the cut, E at the bottom.
      case gdBottomTop:
        Canvas->GradientFillRect(TopHalf, S, M, D, 50);
        Canvas->GradientFillRect(BottomHalf, M, E, D, 50);
        break;
      // The first colour goes to the right edge here, which puts S on the right and E on the left;
      // gdRightLeft is the mirror image.
      case gdLeftRight:
        Canvas->GradientFillRect(LeftHalf, M, E, D, 50);
        Canvas->GradientFillRect(RightHalf, S, M, D, 50);
        break;
      case gdRightLeft:
        Canvas->GradientFillRect(LeftHalf, S, M, D, 50);
        Canvas->GradientFillRect(RightHalf, M, E, D, 50);
        break;
      default: Canvas->GradientFillRect(Rc, S, E, D, 50); break;
    }
  } else {
    Canvas->GradientFillRect(Rc, S, E, D, G->Balance());
  }
  // Undoes the rounded clip from the start. The radial branch makes no clip of its own while
  // Corner is positive, so this matches the one that was set.
  if (Corner > 0) Canvas->RestoreClip();
}
}  // namespace

// --- Gradient settings ------------------------------------------------------------------

TCustomPlotGradient::TCustomPlotGradient(TNotifyEvent ChangeHandler) : FOnChange(std::move(ChangeHandler)) {}

// A gradient may have no handler, like the temporary one in TPlotCanvas3D::GradientFillRect; its
// setters then just store the values.
void TCustomPlotGradient::Changed() {
  if (FOnChange) FOnChange(this);
}

// Copies the fields directly instead of through the setters, so no change is reported and a caller
// that needs a repaint must ask for it. FOnChange is left alone: the target keeps its own
// listener. A null source or one of another type goes to the inherited Assign.
void TCustomPlotGradient::Assign(TPersistent* Source) {
  auto* G = dynamic_cast<TCustomPlotGradient*>(Source);
  if (!G) {
    inherited::Assign(Source);
    return;
  }
  FBalance = G->FBalance;
  FDirection = G->FDirection;
  FEndColor = G->FEndColor;
  FMidColor = G->FMidColor;
  FHasMidColor = G->FHasMidColor;
  FRadialX = G->FRadialX;
  FRadialY = G->FRadialY;
  FStartColor = G->FStartColor;
  FVisible = G->FVisible;
}

// Reports a change only when Store returns true. The other plain setters below follow the same
// pattern, and a new one should too if the owner is to be told.
void TCustomPlotGradient::SetBalance(Integer Value) {
  if (plotcanvas::Store(FBalance, Value)) Changed();
}

void TCustomPlotGradient::SetDirection(TGradientDirection Value) {
  if (plotcanvas::Store(FDirection, Value)) Changed();
}

void TCustomPlotGradient::SetEndColor(TColor Value) {
  if (plotcanvas::Store(FEndColor, Value)) Changed();
}

void TCustomPlotGradient::SetRadialX(Integer Value) {
  if (plotcanvas::Store(FRadialX, Value)) Changed();
}

void TCustomPlotGradient::SetRadialY(Integer Value) {
  if (plotcanvas::Store(FRadialY, Value)) Changed();
}

void TCustomPlotGradient::SetStartColor(TColor Value) {
  if (plotcanvas::Store(FStartColor, Value)) Changed();
}

void TCustomPlotGradient::SetVisible(bool Value) {
  if (plotcanvas::Store(FVisible, Value)) Changed();
}

// Combines a colour and an on/off flag in one property: clNone switches the middle colour off, and
// any other value switches it on and stores it. Changed runs only when one of the two really
// changes.
void TCustomPlotGradient::SetMidColor(TColor Value) {
  if (FHasMidColor) {
    if (Value == clNone) {
      // FMidColor keeps its old value, so EnableMidColor can bring it back: after red and then
      // clNone, enabling gives red again.
      FHasMidColor = false;
      Changed();
    } else if (FMidColor != Value) {
      FMidColor = Value;
      Changed();
    }
    return;
  }
  if (Value == clNone) return;
  FHasMidColor = true;
  FMidColor = Value;
  Changed();
}

// Switches the middle colour on without choosing one; whatever FMidColor holds at that moment is
// used.
void TCustomPlotGradient::EnableMidColor() {
  if (FHasMidColor) return;
  FHasMidColor = true;
  Changed();
}

void TCustomPlotGradient::FillGradientRect(TPlotCanvas* Canvas, const TRect& Rect, Integer Corner) {
  GradientFill(this, Canvas, Rect, Corner, true);
}

// Paints ellipses whatever FDirection says, and hands over the colours as stored, without the
// conversion to gray that GradientFill does for monochrome canvases.
void TCustomPlotGradient::FillRadial(TPlotCanvas* Canvas, const TRect& Rect) {
  Canvas->ClipToRect(NormalizedRect(Rect));
  RadialRaster(Canvas, Rect, FStartColor, FEndColor, FBalance, FRadialX, FRadialY);
  Canvas->RestoreClip();
}

// Clips to the four corners and then fills their bounding box. Corner 0 and the false flag keep
// GradientFill from setting a clip of its own, whose undoing would also drop the polygon.
void TCustomPlotGradient::FillQuad(TPlotCanvas* Canvas, TFourPoints& Points) {
  Canvas->ClipToPolygon(Points.data(), 4);
  GradientFill(this, Canvas, PolygonBounds(Points.data(), 4), 0, false);
  Canvas->RestoreClip();
}

// Projects the corners into a local copy, so the caller's points stay in chart coordinates, and
// then fills the quad flat on the canvas.
void TPlotGradient::FillQuadAtDepth(TCanvas3D* Canvas, const TFourPoints& Points, Integer Z) {
  TFourPoints P;
  for (Integer I = 0; I < 4; ++I) P[I] = Canvas->ProjectPoint(Points[I], Z);
  FillQuad(Canvas, P);
}

void TPlotGradient::Publish(TPublisher<TPlotGradient>& P) {
  P.Property("Balance", &TPlotGradient::Balance, &TPlotGradient::SetBalance).Default(50);
  P.Property("Direction", &TPlotGradient::Direction, &TPlotGradient::SetDirection).Default(gdTopBottom);
  P.Property("EndColor", &TPlotGradient::EndColor, &TPlotGradient::SetEndColor).Default(clYellow).Type(TColorTypeInfo());
  P.Property("MidColor", &TPlotGradient::MidColor, &TPlotGradient::SetMidColor).Default(clNone).Type(TColorTypeInfo());
  P.Property("RadialX", &TPlotGradient::RadialX, &TPlotGradient::SetRadialX).Default(0);
  P.Property("RadialY", &TPlotGradient::RadialY, &TPlotGradient::SetRadialY).Default(0);
  P.Property("StartColor", &TPlotGradient::StartColor, &TPlotGradient::SetStartColor).Default(clWhite).Type(TColorTypeInfo());
  P.Property("Visible", &TPlotGradient::Visible, &TPlotGradient::SetVisible).Default(false);
}

// FOutline is copied only from another font gradient. With any other source it keeps its present
// value.
void TPlotFontGradient::Assign(TPersistent* Source) {
  inherited::Assign(Source);
  if (auto* G = dynamic_cast<TPlotFontGradient*>(Source)) FOutline = G->FOutline;
}

void TPlotFontGradient::SetOutline(bool Value) {
  if (FOutline == Value) return;
  FOutline = Value;
  Changed();
}

void TPlotFontGradient::Publish(TPublisher<TPlotFontGradient>& P) {
  P.Property("Outline", &TPlotFontGradient::Outline, &TPlotFontGradient::SetOutline).Default(false);
}

// --- The band rasteriser of the device canvas --------------------------------------------------

void TPlotCanvas3D::GradientFillRect(const TRect& Rect, TColor StartColor, TColor EndColor,
                                     TGradientDirection Direction, Integer Balance) {
  const TRect N = NormalizedRect(Rect);
  // FillBands paints nothing for gdRadial, so this case takes a detour through a temporary
  // gradient. That leads to RadialRaster and not back to this method, so there is no recursion.
  if (Direction == gdRadial) {
    TCustomPlotGradient G;
    G.SetDirection(gdRadial);
    G.SetStartColor(StartColor);
    G.SetEndColor(EndColor);
    G.FillGradientRect(this, N);
    return;
  }
  FillBands(N, StartColor, EndColor, Direction, Balance);
}

void TPlotCanvas3D::FillBands(const TRect& N, TColor Start, TColor End, TGradientDirection Direction,
                              Integer Balance) {
  // The loops below run from S at index 0 to E at the last index. Swapping here lets opposite
  // directions share a loop: gdTopBottom has Start at the bottom edge, gdBottomTop has it at the
  // top.
  if (Direction != gdTopBottom && Direction != gdLeftRight && Direction != gdDiagonalUp &&
      Direction != gdDiagonalDown)
    std::swap(Start, End);
  const TChannels S = Split(Start), E = Split(End);
  const Integer W = N.Right - N.Left, H = N.Bottom - N.Top;
  SyncObjects();
  HDC Dc = DeviceContext();
  TBandPainter Paint(Dc);
  switch (Direction) {
    case gdTopBottom:
    case gdBottomTop: {
      // At most 256 bands, since a channel has no more than 256 values to step through.
      const Integer Bands = std::min(H, 256), Nn = Bands - 1;
      // A height of one pixel or less gives no ramp, and Nn = 0 would be a division by zero in
      // RampColor. Nothing is painted then.
      if (Nn <= 0) return;
      // Each band ends where the next begins because both edges come from the same formula, so
      // rounding leaves no gaps. With H = 300 and 256 bands, band 0 covers offsets 0 to 1 from the
      // bottom, while band 5 covers 5 to 7 and is two pixels high.
      for (Integer K = 0; K < Bands; ++K)
        Paint.Fill(N.Left, N.Bottom - H * (K + 1) / Bands, N.Right, N.Bottom - H * K / Bands,
                   RampColor(S, E, K, Nn, Balance));
      break;
    }
    case gdLeftRight:
    case gdRightLeft: {
      const Integer Bands = std::min(W, 256), Nn = Bands - 1;
      if (Nn <= 0) return;
      // The same division along the width, counted from the right edge towards the left.
      for (Integer K = 0; K < Bands; ++K)
        Paint.Fill(N.Right - W * (K + 1) / Bands, N.Top, N.Right - W * K / Bands, N.Bottom,
                   RampColor(S, E, K, Nn, Balance));
      break;
    }
    case gdFromCenter: {
      // The colour index is the sum of both insets and ends at A + B, the centre. The minimum of 1
      // covers a rectangle of a single pixel, where both halves are 0.
      const Integer A = W / 2, B = H / 2, Nn = std::max(1, A + B);
      // C is the inset from top and bottom, D the inset from left and right. Each turn paints one
      // frame of four strips a pixel thick, going inwards.
      Integer C = 0, D = 0;
      while (true) {
        const TColor Col = RampColor(S, E, C + D, Nn, Balance);
        Paint.Fill(N.Left + D, N.Top + C, N.Left + D + 1, N.Top + C + (H - 2 * C), Col);
        Paint.Fill(N.Right - D - 1, N.Top + C, N.Right - D, N.Top + C + (H - 2 * C), Col);
        Paint.Fill(N.Left + D, N.Top + C, N.Left + D + (W - 2 * D), N.Top + C + 1, Col);
        Paint.Fill(N.Left + D, N.Bottom - C - 1, N.Left + D + (W - 2 * D), N.Bottom - C, Col);
        // Tested after painting, so even the smallest rectangle gets one frame and the innermost
        // frame gets the last colour. In a rectangle that isn't square one inset stops at its
        // limit while the other goes on.
        if (C >= B && D >= A) break;
        if (C < B) ++C;
        if (D < A) ++D;
      }
      break;
    }
    case gdFromTopLeft:
    case gdFromBottomLeft: {
      const bool Top = Direction == gdFromTopLeft;
      const Integer Nn = std::max(1, W + H);
      Integer I = 0, J = 0, Y = Top ? N.Top : N.Bottom;
      while (J < H || I < W) {
        const TColor Col = RampColor(S, E, std::min(I + J, Nn), Nn, Balance);
        if (Top) Paint.Fill(N.Left + I, N.Top, N.Left + I + 1, Y, Col);
        else Paint.Fill(N.Left + I, Y, N.Left + I + 1, N.Bottom, Col);
        if (J < H) {
          ++J;
          // J has just grown, so the row needs a colour of its own, one step further along the
          // ramp than the column before it.
          const TColor RowCol = RampColor(S, E, std::min(I + J, Nn), Nn, Balance);
          if (Top) {
            Paint.Fill(N.Left, Y, N.Left + I + 1, Y + 1, RowCol);
            if (Y < N.Bottom) ++Y;
          } else {
            Paint.Fill(N.Left, Y - 1, N.Left + I + 1, Y, RowCol);
            if (Y > N.Top) --Y;
          }
        }
        if (I < W) ++I;
      }
      break;
    }
    case gdDiagonalUp:
    case gdDiagonalDown: {
      // The diagonals are drawn as lines with the canvas's own pen, so its settings are saved here
      // and put back after the loop.
      const TColor OldColor = FPen->Color();
      const Integer OldWidth = FPen->Width();
      const TPenStyle OldStyle = FPen->Style();
      const TPenMode OldMode = FPen->Mode();
      FPen->SetWidth(1);
      FPen->SetStyle(psSolid);
      // The lines must replace what is there; another pen mode could mix their colour with the
      // pixels below.
      FPen->SetMode(pmCopy);
      const bool Up = Direction == gdDiagonalUp;
      const Integer Bottom = Up ? N.Bottom : N.Bottom - 1;
      const Integer Hh = Bottom - N.Top;
      // A is the number of lines, one for each step along two adjoining sides. The number of
      // colour steps is capped at 255 and kept at 1 or more, as RampColor divides by it.
      const Integer A = W + Hh, Nn = std::max(1, std::min(255, A - 1));
      for (Integer B = 0; B < A; ++B) {
        FPen->SetColor(RampColor(S, E, B * Nn / A, Nn, Balance));
        TPoint P1, P2;
        if (Up) {
          P1 = B <= Hh ? TPoint{N.Left, Bottom - B} : TPoint{N.Left + B - Hh, N.Top};
          P2 = B <= W ? TPoint{N.Left + B, Bottom} : TPoint{N.Right, Bottom - (B - W)};
        } else {
          // The mirror image: P1 goes down the left side and along the bottom, P2 along the top
          // and down the right side.
          P1 = B <= Hh ? TPoint{N.Left, N.Top + B} : TPoint{N.Left + B - Hh, Bottom};
          P2 = B <= W ? TPoint{N.Left + B, N.Top} : TPoint{N.Right, N.Top + (B - W)};
        }
        SegmentLine(P1.X, P1.Y, P2.X, P2.Y);
      }
      FPen->SetColor(OldColor);
      FPen->SetWidth(OldWidth);
      FPen->SetStyle(OldStyle);
      FPen->SetMode(OldMode);
      break;
    }
    case gdRadial: break;
  }
}

// --- Shadows --------------------------------------------------------------------------------

TPlotShadow::TPlotShadow(TNotifyEvent ChangeHandler) : FOnChange(std::move(ChangeHandler)) {}

TPlotShadow::~TPlotShadow() = default;

void TPlotShadow::Changed() {
  if (FOnChange) FOnChange(this);
}

// Copies the settings without reporting a change. FOnChange and FBlend stay as they are, since the
// blend belongs to a drawing in progress and not to the settings.
void TPlotShadow::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TPlotShadow*>(Source);
  if (!S) {
    inherited::Assign(Source);
    return;
  }
  FColor = S->FColor;
  FHorizSize = S->FHorizSize;
  FSmooth = S->FSmooth;
  FTransparency = S->FTransparency;
  FVertSize = S->FVertSize;
}

void TPlotShadow::SetColor(TColor Value) {
  if (plotcanvas::Store(FColor, Value)) Changed();
}

void TPlotShadow::SetHorizSize(Integer Value) {
  if (plotcanvas::Store(FHorizSize, Value)) Changed();
}

void TPlotShadow::SetVertSize(Integer Value) {
  if (plotcanvas::Store(FVertSize, Value)) Changed();
}

void TPlotShadow::SetSmooth(bool Value) {
  if (plotcanvas::Store(FSmooth, Value)) Changed();
}

// The range is checked before anything is stored, so a rejected value leaves the shadow unchanged.
void TPlotShadow::SetTransparency(TPlotTransparency Value) {
  if (Value < 0 || Value > 100)
    throw ERangeError("shadow transparency " + IntToStr(Value) + " outside 0..100");
  if (FTransparency == Value) return;
  FTransparency = Value;
  Changed();
}

// Sets up brush, pen and blend for one shadow. False means there is nothing to draw, and the
// caller returns without calling Finish. After true, Finish must follow the drawing. The pen and
// brush are not put back afterwards.
bool TPlotShadow::Prepare(TCanvas3D* Canvas, const TRect& Rect, Integer Z) {
  // One offset different from zero is enough for a shadow; with both at zero it would lie exactly
  // under its shape.
  if (FColor == clNone || (FHorizSize == 0 && FVertSize == 0)) return false;
  Canvas->Brush()->SetBitmap(nullptr);
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Brush()->SetColor(FColor);
  Canvas->Pen()->SetStyle(psClear);
  if (FTransparency != 0) {
    const TRect Moved{Rect.Left + FHorizSize, Rect.Top + FVertSize, Rect.Right + FHorizSize,
                      Rect.Bottom + FVertSize};
    // Must come before any drawing, because starting the blend captures the background. The area
    // is that of the shifted shape as projected at depth Z, since the blend works on the canvas
    // and not in chart space.
    FBlend.reset(Canvas->StartBlend(Canvas->ProjectedRectBounds(Moved, Z), FTransparency));
  }
  return true;
}

// FinishBlend deletes the blend it is given, so ownership is released to it; passing get() would
// delete it twice. For an opaque shadow FBlend is empty and nothing happens.
void TPlotShadow::Finish(TCanvas3D* Canvas) {
  if (FBlend) Canvas->FinishBlend(FBlend.release());
}

// Draws only the parts of the shadow that stick out beside the rectangle: as fading lines when
// smooth, otherwise as solid strips. Flat selects the plain calls, and the others carry the depth
// Z.
void TPlotShadow::DrawForRectAtDepth(TCanvas3D* Canvas, const TRect& Rc, Integer Z) {
  if (!Prepare(Canvas, Rc, Z)) return;
  const Integer H = FHorizSize, V = FVertSize;
  const bool Flat = Canvas->FlatDepth() != 0;
  if (FSmooth && LargerSize() > 1) {
    TPen* Pen = Canvas->Pen();
    Pen->SetStyle(psSolid);
    const TChannels C = Split(FColor);
    const Double Avg = (C.R + C.G + C.B) / 3.0;
    if (V != 0) {
      Pen->SetColor(FColor);
      // The step that brings the average channel to white over V lines: for an average of 105 and
      // V = 10 it is 150 / 10 = 15.
      const Integer Step = R((255 - Avg) / V);
      for (Integer I = 1; I <= V; ++I) {
        const Integer Y = Rc.Bottom + I - 1;
        // Each line reaches one unit further right than the one above it. With H = V = 3 the right
        // ends are Right, Right + 1 and Right + 2, a slanted end that meets the slanted ends of
        // the vertical lines below.
        if (Flat) Canvas->HorizontalLine(Rc.Left + H, Rc.Right + H - V + I - 1, Y);
        else Canvas->HorizontalLine3D(Rc.Left + H, Rc.Right + H - V + I - 1, Y, Z);
        // Lightened after the line is drawn, so the line next to the shape has the full shadow
        // colour and the fade runs outwards.
        Pen->SetColor(LighterColor(Pen->Color(), Step));
      }
    }
    if (H != 0) {
      // The pen was left light by the horizontal lines, so the vertical ones have to start again
      // from the full colour.
      Pen->SetColor(FColor);
      const Integer Step = R((255 - Avg) / H);
      for (Integer I = 1; I <= H; ++I) {
        const Integer X = Rc.Right + I - 1;
        if (Flat) {
          Canvas->VerticalLine(X, Rc.Top + V, Rc.Bottom + V - H + I - 1);
          // Sets one more pixel on the slanted seam where the vertical and horizontal lines meet,
          // in the colour of the present line.
          Canvas->PutPixel(Rc.Right + I - 2, Rc.Bottom + V - H + I - 2, Pen->Color());
        } else {
          Canvas->VerticalLine3D(X, Rc.Top + V, Rc.Bottom + V - H + I - 1, Z);
          Canvas->PutPixel3D(Rc.Right + I - 2, Rc.Bottom + V - H + I - 2, Pen->Color(), Z);
        }
        Pen->SetColor(LighterColor(Pen->Color(), Step));
      }
    }
  } else if (!Flat) {
    // One strip below and one to the right. They overlap in the corner, which doesn't show: both
    // have one solid colour, and transparency is applied to the whole area once, in Finish.
    Canvas->RectangleAtDepth({Rc.Left + H, Rc.Bottom, Rc.Right + H, Rc.Bottom + V}, Z);
    Canvas->RectangleAtDepth({Rc.Right, Rc.Top + V, Rc.Right + H, Rc.Bottom + V}, Z);
  } else {
    // The sign of each offset picks the side: positive V puts the strip below the shape, negative
    // V above it, and zero draws none. H does the same for right and left.
    if (V > 0) Canvas->RectangleAt(Rc.Left + H, Rc.Bottom, Rc.Right + H, Rc.Bottom + 1 + V);
    else if (V < 0) Canvas->RectangleAt(Rc.Left + H, Rc.Top + 1, Rc.Right + H, Rc.Top + V);
    if (H > 0) Canvas->RectangleAt(Rc.Right, Rc.Top + V, Rc.Right + 1 + H, Rc.Bottom + V + 1);
    else if (H < 0) Canvas->RectangleAt(Rc.Left + 1, Rc.Top + V, Rc.Left + H, Rc.Bottom + V + 1);
  }
  Finish(Canvas);
}

void TPlotShadow::DrawForEllipse(TCanvas3D* Canvas, const TRect& Rc, Integer Z) {
  if (!Prepare(Canvas, Rc, Z)) return;
  const TRect Moved{Rc.Left + FHorizSize, Rc.Top + FVertSize, Rc.Right + FHorizSize, Rc.Bottom + FVertSize};
  if (FSmooth) {
    const TRect P = Canvas->ProjectRect(Moved, Z);
    Canvas->ClipToEllipse(P, false);
    // The ellipse clip already bounds the fill: no second clip, which would
    // lose an outer clip when both are undone.
    RadialRaster(Canvas, P, DarkerColor(FColor, 128), LighterColor(FColor, 32), 50, 0, 0);
    Canvas->RestoreClip();
  } else {
    Canvas->EllipseAtDepth(Moved.Left, Moved.Top, Moved.Right, Moved.Bottom, Z);
  }
  Finish(Canvas);
}

void TPlotShadow::Publish(TPublisher<TPlotShadow>& P) {
  P.Property("Color", &TPlotShadow::Color, &TPlotShadow::SetColor).Type(TColorTypeInfo()).Stored(&TPlotShadow::IsColorStored);
  P.Property("HorizSize", &TPlotShadow::HorizSize, &TPlotShadow::SetHorizSize).Stored(&TPlotShadow::IsHorizSizeStored);
  P.Property("Smooth", &TPlotShadow::Smooth, &TPlotShadow::SetSmooth).Default(true);
  P.Property("Transparency", &TPlotShadow::Transparency, &TPlotShadow::SetTransparency).Default(0);
  P.Property("VertSize", &TPlotShadow::VertSize, &TPlotShadow::SetVertSize).Stored(&TPlotShadow::IsVertSizeStored);
}

// --- Blending -------------------------------------------------------------------------------

TPlotBlend* TPlotCanvas::StartBlend(const TRect& Rect, Integer Transparency) {
  // Only the low seven bits are kept, so the value lies in 0..127. There is one field per canvas,
  // and FinishBlend uses what the latest StartBlend stored.
  FBlendTransparency = Transparency & 0x7F;
  // The caller owns the result and gives it back through FinishBlend, which applies and deletes
  // it.
  return new TPlotBlend(this, Rect);
}

void TPlotCanvas::FinishBlend(TPlotBlend* Blend) {
  if (!Blend) return;
  // Taking ownership first means the blend is deleted even if ApplyBlend throws.
  std::unique_ptr<TPlotBlend> Owned(Blend);
  Owned->ApplyBlend(FBlendTransparency);
}

// The background is captured here already, so a blend has to be created before the drawing it is
// meant to make transparent.
TPlotBlend::TPlotBlend(TPlotCanvas* Canvas, const TRect& Rect) : FCanvas(Canvas) { SetBlendRect(Rect); }

// If the blend was never applied, the canvas is still bound to the layer's canvas and must get its
// own back before the layer is freed.
TPlotBlend::~TPlotBlend() { EndLayer(); }

namespace {

// The device pixels a logical rectangle covers on Dc.
TRect DeviceRectOf(HDC Dc, const TRect& R) {
  // All four corners are converted because a world transform may turn the rectangle; two opposite
  // corners would then not give its full extent.
  TPoint P[4] = {{R.Left, R.Top}, {R.Right, R.Top}, {R.Left, R.Bottom}, {R.Right, R.Bottom}};
  LPtoDP(Dc, P, 4);
  TRect D{P[0].X, P[0].Y, P[0].X, P[0].Y};
  for (const TPoint& Q : P) {
    D.Left = std::min(D.Left, Q.X);
    D.Top = std::min(D.Top, Q.Y);
    D.Right = std::max(D.Right, Q.X);
    D.Bottom = std::max(D.Bottom, Q.Y);
  }
  D.Left = std::max(0, D.Left);
  D.Top = std::max(0, D.Top);
  return D;
}

// Runs Work with Dc counting in device pixels, its mapping restored after.
template <class F>
void InDevicePixels(HDC Dc, F Work) {
  // SaveDC stores the mapping together with the other settings of Dc, so one RestoreDC undoes all
  // the changes below, also on the way out of an exception.
  const Integer Saved = SaveDC(Dc);
  SetMapMode(Dc, MM_TEXT);
  SetWindowOrgEx(Dc, 0, 0);
  SetViewportOrgEx(Dc, 0, 0);
  ModifyWorldTransform(Dc, nullptr, MWT_IDENTITY);
  try {
    Work();
  } catch (...) {
    RestoreDC(Dc, Saved);
    throw;
  }
  RestoreDC(Dc, Saved);
}

}  // namespace

// Starts the blend over for a new rectangle: closes an open layer, drops the old background and
// captures the new one. What was captured for an earlier rectangle is lost.
void TPlotBlend::SetBlendRect(const TRect& Rect) {
  TRect N = NormalizedRect(Rect);
  // An empty rectangle only readies the blend (its rectangle comes later):
  // what is drawn meanwhile is no part of it.
  const bool Readying = N.Right == N.Left || N.Bottom == N.Top;
  N.Left = std::max(0, N.Left);
  N.Top = std::max(0, N.Top);
  N.Right = std::max(0, N.Right);
  N.Bottom = std::max(0, N.Bottom);
  // Gives an empty rectangle one pixel. This also happens to one wholly left of the frame: -20 to
  // -5 is cut to 0 to 0 and becomes 0 to 1. Readying is worked out before this, as the emptiness
  // can't be seen afterwards.
  if (N.Right == N.Left) N.Right = N.Left + 1;
  if (N.Bottom == N.Top) N.Bottom = N.Top + 1;
  const TRect& F = FCanvas->FrameBounds();
  N.Right = std::min(N.Right, F.Right);
  N.Bottom = std::min(N.Bottom, F.Bottom);
  // Must come before the layer is freed, because EndLayer copies the drawing state from it and
  // rebinds the canvas.
  EndLayer();
  FLayer.reset();
  FRect = N;
  // Cutting to the frame may leave nothing, for instance when the rectangle begins beyond the
  // right edge. The blend then captures and applies nothing.
  FValid = N.Right - N.Left > 0 && N.Bottom - N.Top > 0;
  FBackground.reset();
  FOnDevice = false;
  if (!FValid || !FCanvas->Canvas()) return;
  HDC Dc = FCanvas->DeviceContext();
  if (FCanvas->Metafiling()) {
    // Drawn for paper or into a metafile: a target with pixels (a printer's
    // page, a picture of one) keeps the background at its own resolution,
    // which its mapping may make finer than the chart's units; a metafile
    // keeps none to read back, so the drawing goes into a layer of its own.
    if (!GetDCImage(Dc)) {
      if (!Readying) StartLayer(Dc);
      return;
    }
    FOnDevice = true;
    FDeviceRect = DeviceRectOf(Dc, N);
    const Integer W = FDeviceRect.Right - FDeviceRect.Left, H = FDeviceRect.Bottom - FDeviceRect.Top;
    if (W <= 0 || H <= 0) {
      FValid = false;
      return;
    }
    FBackground = std::make_unique<TBitmap>();
    FBackground->SetPixelFormat(pf24bit);
    FBackground->SetSize(W, H);
    InDevicePixels(Dc, [&] {
      BitBlt(FBackground->Canvas()->Handle(), 0, 0, W, H, Dc, FDeviceRect.Left, FDeviceRect.Top, SRCCOPY);
    });
    return;
  }
  FBackground = std::make_unique<TBitmap>();
  // Three bytes per pixel, the format that the loop in BlendBitmaps steps through.
  FBackground->SetPixelFormat(pf24bit);
  FBackground->SetSize(N.Right - N.Left, N.Bottom - N.Top);
  // The bound canvas is the buffer's while a buffered frame draws.
  BitBlt(FBackground->Canvas()->Handle(), 0, 0, N.Right - N.Left, N.Bottom - N.Top, Dc, N.Left, N.Top, SRCCOPY);
}

namespace {

// What the layer holds where nothing was drawn on it: a colour, and in the
// fourth byte a value no drawing writes there. Every drawing call writes 0
// (or 255) into that byte of the pixels it sets, while a copy of a 32-bit
// picture brings its own alpha, premultiplied (channels no greater than it,
// as this colour's are not): only both together mean "nothing drawn", so
// that a drawing of this very colour, or a picture's pixel of this alpha,
// still counts as drawn.
constexpr Byte LayerBlankBlue = 0xFE, LayerBlankGreen = 0x01, LayerBlankRed = 0xFD, LayerBlankAlpha = 0x5A;

bool LayerBlank(const Byte* P) {
  return P[3] == LayerBlankAlpha && P[0] == LayerBlankBlue && P[1] == LayerBlankGreen && P[2] == LayerBlankRed;
}

// A pixel partly covered: its fourth byte an alpha between the drawing calls'
// 0 and 255, its channels premultiplied by it (none greater).
bool LayerPartly(const Byte* P) {
  return P[3] != 0 && P[3] != 255 && P[0] <= P[3] && P[1] <= P[3] && P[2] <= P[3];
}

// Used both ways: onto the layer when it opens, and back to the target when it closes, so that
// changes made while drawing on the layer aren't lost. The last five settings belong to the device
// context and not to pen, brush or font, so they need copying one by one.
void CopyCanvasState(TCanvas* From, TCanvas* To) {
  To->Pen()->Assign(From->Pen());
  To->Brush()->Assign(From->Brush());
  To->Font()->Assign(From->Font());
  HDC F = From->Handle(), T = To->Handle();
  SetBkColor(T, GetBkColor(F));
  SetBkMode(T, GetBkMode(F));
  SetTextColor(T, GetTextColor(F));
  SetTextAlign(T, GetTextAlign(F));
  SetROP2(T, GetROP2(F));
}

}  // namespace

// Sends the canvas's drawing into a bitmap of its own that starts out wholly blank. ApplyBlend
// later tells drawn from undrawn pixels by that marking.
void TPlotBlend::StartLayer(HDC Dc) {
  TCanvas* Target = FCanvas->Canvas();
  const Integer W = FRect.Right - FRect.Left, H = FRect.Bottom - FRect.Top;
  auto Layer = std::make_unique<TBitmap>();
  Layer->SetPixelFormat(pf32bit);
  Layer->SetSize(W, H);
  for (Integer Y = 0; Y < H; ++Y) {
    Byte* P = static_cast<Byte*>(Layer->ScanLine(Y));
    for (Integer X = 0; X < W; ++X, P += 4) {
      P[0] = LayerBlankBlue;
      P[1] = LayerBlankGreen;
      P[2] = LayerBlankRed;
      P[3] = LayerBlankAlpha;
    }
  }
  HDC L = Layer->Canvas()->Handle();
  // The layer's pixels are the chart's units of the rectangle, turned as the
  // metafile's drawing is.
  SetWindowOrgEx(L, FRect.Left, FRect.Top);
  XFORM Turn;
  if (GetGraphicsMode(Dc) == GM_ADVANCED && GetWorldTransform(Dc, &Turn)) {
    // The advanced mode has to be set first, since SetWorldTransform fails without it.
    SetGraphicsMode(L, GM_ADVANCED);
    SetWorldTransform(L, Turn);
  }
  CopyCanvasState(Target, Layer->Canvas());
  FLayer = std::move(Layer);
  FLayerTarget = Target;
  // Last, when the layer is fully set up: from here until EndLayer everything drawn on FCanvas
  // lands in the layer.
  FCanvas->BindCanvas(FLayer->Canvas());
}

// FLayerTarget also marks the layer as open. It is cleared first, so a second call, such as the
// destructor's after ApplyBlend, does nothing. The bitmap stays in FLayer for ApplyBlend to use.
void TPlotBlend::EndLayer() {
  if (!FLayerTarget) return;
  TCanvas* Target = std::exchange(FLayerTarget, nullptr);
  CopyCanvasState(FLayer->Canvas(), Target);
  FCanvas->BindCanvas(Target);
}

// Lays a picture into the open layer with its transparency kept. Returns false and draws nothing
// when no layer is open or there is no picture, so the caller can draw it another way.
bool TPlotBlend::LayGraphic(const TRect& Rect, TGraphic* Graphic) {
  if (!FLayer || !FLayerTarget || !Graphic) return false;
  // Drawn twice, over black and over white, as the layer would draw it: a
  // pixel's alpha is what the white let through, its colour over black that
  // colour premultiplied by it.
  const Integer W = FLayer->Width(), H = FLayer->Height();
  HDC L = FLayer->Canvas()->Handle();
  TPoint Origin;
  GetWindowOrgEx(L, &Origin);
  XFORM Turn;
  const bool Turned = GetGraphicsMode(L) == GM_ADVANCED && GetWorldTransform(L, &Turn);
  TBitmap Over[2];
  for (Integer K = 0; K < 2; ++K) {
    Over[K].SetPixelFormat(pf24bit);
    Over[K].SetSize(W, H);
    HDC D = Over[K].Canvas()->Handle();
    PatBlt(D, 0, 0, W, H, K == 0 ? BLACKNESS : WHITENESS);
    // The same origin and turn as the layer, so that each pixel of the two trial bitmaps matches
    // the layer's pixel at the same place.
    SetWindowOrgEx(D, Origin.X, Origin.Y);
    if (Turned) {
      SetGraphicsMode(D, GM_ADVANCED);
      SetWorldTransform(D, Turn);
    }
    Over[K].Canvas()->StretchDraw(Rect, Graphic);
  }
  // Laid over what the layer holds already.
  for (Integer Y = 0; Y < H; ++Y) {
    const Byte* B = static_cast<const Byte*>(Over[0].ScanLine(Y));
    const Byte* Wh = static_cast<const Byte*>(Over[1].ScanLine(Y));
    Byte* P = static_cast<Byte*>(FLayer->ScanLine(Y));
    for (Integer X = 0; X < W; ++X, B += 3, Wh += 3, P += 4) {
      Integer A = 0;
      // Where the picture is opaque both trials agree and the alpha is 255; where it is absent
      // they differ by 255 and it is 0. A channel of 200 over white and 73 over black gives 255 -
      // 127 = 128. The channel with the greatest alpha decides.
      for (Integer C = 0; C < 3; ++C) A = std::max(A, 255 - (Wh[C] - B[C]));
      A = std::clamp(A, 0, 255);
      if (A == 0) continue;
      const bool Blank = LayerBlank(P);
      // How far the layer's pixel is covered already: not at all if blank, by its own alpha if
      // partly covered, and fully if a drawing call set it, whatever its fourth byte says.
      const Integer Under = Blank ? 0 : LayerPartly(P) ? P[3] : 255;
      for (Integer C = 0; C < 3; ++C)
        P[C] = static_cast<Byte>(std::min(255, B[C] + (Blank ? 0 : (P[C] * (255 - A) + 127) / 255)));
      // The new cover plus what still shows of the old one; adding 127 rounds the division. For A
      // = 128 over a cover of 128 it is 128 + 64 = 192.
      const Integer Cover = A + (Under * (255 - A) + 127) / 255;
      // Whole cover counts as a drawing call's.
      P[3] = static_cast<Byte>(Cover >= 255 ? 255 : Cover);
      // Rounding could leave a channel just above the alpha. LayerPartly would then no longer
      // recognise the pixel, and ApplyBlend would make it opaque.
      if (Cover < 255)
        for (Integer C = 0; C < 3; ++C) P[C] = static_cast<Byte>(std::min<Integer>(P[C], Cover));
    }
  }
  return true;
}

// Takes one of three ways, depending on what SetBlendRect prepared: blend the layer into the
// metafile, lay the saved background over the drawing in device pixels, or mix the two as bitmaps.
void TPlotBlend::ApplyBlend(Integer Transparency) {
  if (FLayer) {
    // The layer's drawing, clear where it drew nothing, blended into the
    // metafile: the record holds the blend.
    TCanvas* Target = FLayerTarget;
    // Closes the layer first, so that the canvas is bound to its target again before the result is
    // drawn there. The target was read just above because this call clears it.
    EndLayer();
    // Moved out of the member, so a second call finds no layer and can't blend the same drawing
    // twice.
    std::unique_ptr<TBitmap> Layer = std::move(FLayer);
    if (!Target) return;
    const Integer W = Layer->Width(), H = Layer->Height();
    // The layer made its own blend: opaque where drawn, clear elsewhere.
    // A picture's partly covered pixels keep their own alpha.
    for (Integer Y = 0; Y < H; ++Y) {
      Byte* P = static_cast<Byte*>(Layer->ScanLine(Y));  // blue, green, red, the fourth byte
      for (Integer X = 0; X < W; ++X, P += 4) {
        // All four bytes become zero, since AC_SRC_ALPHA expects premultiplied channels: a clear
        // pixel that kept its marker colour would add that colour to the target.
        if (LayerBlank(P)) P[0] = P[1] = P[2] = P[3] = 0;
        else if (!LayerPartly(P)) P[3] = 255;
      }
    }
    // Read from the layer's own pixels, without the chart's units.
    HDC L = Layer->Canvas()->Handle();
    ModifyWorldTransform(L, nullptr, MWT_IDENTITY);
    SetWindowOrgEx(L, 0, 0);
    BLENDFUNCTION F;
    F.BlendOp = AC_SRC_OVER;
    // Here the drawing is the source, so it gets the opacity: transparency 0 gives 255 and 100
    // gives 0. The clamp also covers the values up to 127 that StartBlend lets through.
    F.SourceConstantAlpha = static_cast<Byte>(std::clamp(R((100 - Transparency) * 2.55), 0, 255));
    F.AlphaFormat = AC_SRC_ALPHA;
    AlphaBlend(Target->Handle(), FRect.Left, FRect.Top, W, H, L, 0, 0, W, H, F);
    return;
  }
  if (!FValid || !FBackground || !FCanvas->Canvas()) return;
  if (FOnDevice) {
    // The saved background over what was drawn, within the clip.
    HDC Dc = FCanvas->DeviceContext();
    BLENDFUNCTION F;
    F.BlendOp = AC_SRC_OVER;
    // Here the saved background is the source, so the weight is the other way round: transparency
    // 0 gives 0 and leaves the drawing as it is, 100 gives 255 and brings the background back.
    F.SourceConstantAlpha = static_cast<Byte>(std::clamp(255 - R((100 - Transparency) * 2.55), 0, 255));
    InDevicePixels(Dc, [&] {
      AlphaBlend(Dc, FDeviceRect.Left, FDeviceRect.Top, FBackground->Width(), FBackground->Height(),
                 FBackground->Canvas()->Handle(), 0, 0, FBackground->Width(), FBackground->Height(), F);
    });
    return;
  }
  // The background was captured from a normal canvas, but the canvas is recording now, so its
  // pixels are not put into the record.
  if (FCanvas->Metafiling()) return;
  // Remembered because the painting below may change the alignment that the caller's text relies
  // on.
  const Cardinal Align = FCanvas->QueryTextAlign();
  auto* C3 = dynamic_cast<TPlotCanvas3D*>(FCanvas);
  TBitmap* Buffer = C3 ? C3->Buffer() : nullptr;
  // While a buffered frame is drawn the pixels are in a bitmap already and can be mixed in place.
  // Otherwise they are copied out, mixed and put back.
  if (Buffer && FCanvas->Canvas() == Buffer->Canvas()) {
    BlendBitmaps(FBackground.get(), Buffer, {FRect.Left, FRect.Top}, 100 - Transparency);
  } else {
    TBitmap Temp;
    Temp.SetPixelFormat(pf24bit);
    Temp.SetSize(FRect.Right - FRect.Left, FRect.Bottom - FRect.Top);
    BitBlt(Temp.Canvas()->Handle(), 0, 0, Temp.Width(), Temp.Height(), FCanvas->DeviceContext(), FRect.Left,
           FRect.Top, SRCCOPY);
    BlendBitmaps(FBackground.get(), &Temp, {0, 0}, 100 - Transparency);
    FCanvas->PlaceGraphic(FRect.Left, FRect.Top, &Temp);
  }
  if (FCanvas->QueryTextAlign() != Align) {
    // The font goes first and the alignment last, so that applying the font can't undo the
    // alignment.
    if (FCanvas->ChartFont()) FCanvas->ApplyFont(FCanvas->ChartFont());
    FCanvas->ApplyTextAlign(Align);
  }
}

// Mixes Source into Destination. Opacity is the share that Destination keeps, and Source gets the
// rest, which is why ApplyBlend passes the saved background as Source.
void BlendBitmaps(TBitmap* Source, TBitmap* Destination, TPoint Position, Integer Opacity) {
  if (!Source || !Destination) return;
  // Converts the caller's bitmap itself, not a copy, because the loop below reads three bytes per
  // pixel.
  if (Source->PixelFormat() != pf24bit) Source->SetPixelFormat(pf24bit);
  if (Destination->PixelFormat() != pf24bit) Destination->SetPixelFormat(pf24bit);
  // A negative position is moved to 0 without skipping any of the source, which is still read from
  // its own top left corner.
  const Integer X = std::max(0, Position.X), Y = std::max(0, Position.Y);
  const Integer W = std::min(Source->Width(), Destination->Width() - X);
  const Integer H = std::min(Source->Height(), Destination->Height() - Y);
  if (W <= 0 || H <= 0) return;
  if (PlotAlphaBlendUsable) {
    BLENDFUNCTION F;
    F.BlendOp = AC_SRC_OVER;
    F.SourceConstantAlpha = static_cast<Byte>(std::clamp(255 - R(Opacity * 2.55), 0, 255));
    AlphaBlend(Destination->Canvas()->Handle(), X, Y, W, H, Source->Canvas()->Handle(), 0, 0, W, H, F);
    return;
  }
  // Source's share in percent. With Opacity 70 it is 30, so a destination value of 200 and a
  // source value of 100 give 200 + 30 * (-100) / 100 = 170.
  const Integer T = 100 - R(Opacity);
  for (Integer Row = 0; Row < H; ++Row) {
    const Byte* S = static_cast<const Byte*>(Source->ScanLine(Row));
    // Only the destination is offset by the position: Y picks the row, and X is turned into bytes
    // at three per pixel.
    Byte* D = static_cast<Byte*>(Destination->ScanLine(Y + Row)) + static_cast<size_t>(X) * 3;
    for (Integer Col = 0; Col < W; ++Col, S += 3, D += 3) {
      if (D[0] == 255 && D[1] == 255 && D[2] == 255) D[2] = 254;
      for (Integer Ch = 0; Ch < 3; ++Ch) D[Ch] = static_cast<Byte>(D[Ch] + T * (S[Ch] - D[Ch]) / 100);
    }
  }
}
