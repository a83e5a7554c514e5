// The device-context canvas: binding, buffering, the projection, clipping,
// text and the flat and projected primitives.
#include "chart/engine/canvas/PlotCanvas.h"

#include "chart/engine/canvas/PlotCanvasInternal.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace plotcanvas;

namespace {
// Draws chart primitives through a bound platform canvas, mixing calls on that canvas with direct
// device-context calls. BeginFrame stores the view options and zoom, computes the rotation terms
// and binds either the target canvas or an off-screen bitmap. CenterProjection then fixes the
// pivot, and the depth-aware primitives project their corners and hand the result to flat ones.
// PresentBuffer copies the finished bitmap out. Pens, brushes and fonts are changed on the canvas
// objects, so direct calls that draw with them are preceded by SyncObjects.
constexpr Extended PiL = 3.141592653589793238462643383279502884L;

// Extended pen: small dots, or a geometric pen with caps and joins for wide lines.
void SelectExtendedPen(TPlotCanvas* Canvas, TPen* Target, TChartPen* Pen, TColor Color) {
  if (Pen->SmallDots()) {
    Target->SetMode(Pen->Mode());
    Target->SetHandle(CreateSmallDotsPen(Color, Pen->SmallSpace()));
    return;
  }
  // Caps and joins only matter on wide lines, so a pen of width 0 or 1 is simply copied and
  // recoloured.
  if (Pen->Width() < 2) {
    Target->Assign(Pen);
    if (Target->Color() != Color) Target->SetColor(Color);
    return;
  }
  Target->Assign(Pen);
  Target->SetColor(Color);
  // The style is capped at PS_INSIDEFRAME, the last value passed on here, so a larger pen style
  // cannot spill into the cap and join bits added below.
  Cardinal Style = PS_GEOMETRIC | std::min<Cardinal>(static_cast<Cardinal>(Pen->Style()), PS_INSIDEFRAME);
  switch (Pen->EndStyle()) {
    case esRound: Style |= PS_ENDCAP_ROUND | PS_JOIN_ROUND; break;
    case esSquare: Style |= PS_ENDCAP_SQUARE | PS_JOIN_BEVEL; break;
    case esFlat: Style |= PS_ENDCAP_FLAT | PS_JOIN_MITER; break;
  }
  LOGBRUSH B{BS_SOLID, ColorToColorRef(Color), 0};
  const TPenMode Mode = Pen->Mode();
  Target->SetHandle(ExtCreatePen(Style, static_cast<Cardinal>(Pen->Width()), B));
  // The mode is set again after the handle is replaced, and once more directly on the device after
  // SyncObjects, so that the raster operation in force matches the chart pen.
  Target->SetMode(Mode);
  Canvas->SyncObjects();
  SetROP2(Canvas->DeviceContext(), PenModeToRop2(Mode));
}
}  // namespace

// --- Pens, brushes and fonts on the canvas ---------------------------------------------

void TPlotCanvas::SelectChartPen(TPen* Pen, TColor Color) {
  if (!Pen || !FPen) return;
  // Monochrome output forces lines to black here, fills to white in ApplyBrushColor and text to
  // black in ApplyFont.
  if (IsMonochrome()) Color = clBlack;
  // The class chain rather than a dynamic cast: this runs for every segment.
  auto* CP = Pen->InheritsFrom(TChartPen::StaticClass()) ? static_cast<TChartPen*>(Pen) : nullptr;
  // An invisible chart pen becomes a clear pen, so shapes drawn next are still filled but get no
  // outline.
  if (CP && !CP->Visible()) {
    FPen->SetStyle(psClear);
    return;
  }
  if (CP && PlotIsNT && !HandlesFullRotation()) {
    SelectExtendedPen(this, FPen, CP, Color);
    return;
  }
  FPen->Assign(Pen);
  FPen->SetColor(Color);
}

void TPlotCanvas::ApplyBrush(TBrush* Brush, TColor BackColor) {
  if (Brush) ApplyBrushColor(Brush, Brush->Color(), BackColor);
}

namespace {
// The pattern bitmap all chart brushes share, and which pattern it holds.
std::unique_ptr<TBitmap> PatternBitmap;
// Holds the zero-based pattern index, or -1 when nothing is loaded; it must be reset together with
// PatternBitmap, or a new empty bitmap would pass for a loaded one.
Integer PatternLoaded = -1;
}  // namespace

void PlotFreePatternBitmap() {
  PatternBitmap.reset();
  PatternLoaded = -1;
}

// Tries three kinds of fill in turn: a built-in pattern, then the brush's image, then a plain or
// hatched platform brush. Each branch sets the device's colours and background mode after
// SyncObjects, so these values are the ones in force when the shape is drawn.
void TPlotCanvas::ApplyBrushColor(TBrush* Brush, TColor Color, TColor BackColor) {
  if (!Brush || !FBrush) return;
  if (IsMonochrome()) Color = clWhite;
  const bool Mask = BackColor == PlotMaskBackColor;
  HDC Dc = DeviceContext();
  auto* CB = dynamic_cast<TChartBrush*>(Brush);
  const Integer Style = (CB ? CB->Style() : static_cast<Integer>(Brush->Style())) & 0x7F;
  // Styles 0 to 7 are the platform's own and 8 to 56 select patterns 0 to 48; style 20, for
  // example, loads pattern 12.
  if (Style > 7 && Style <= 56) {
    const Integer Index = Style - 8;
    if (!PatternBitmap) PatternBitmap = std::make_unique<TBitmap>();
    // The bitmap is reloaded only when the pattern changes or the brush holds something else,
    // which spares the work when many shapes share one pattern.
    if (PatternLoaded != Index || FBrush->Bitmap() != PatternBitmap.get()) {
      FBrush->SetStyle(bsClear);
      LoadBrushPatternBitmap(Index, PatternBitmap.get());
      // With a monochrome pattern brush the device paints black pixels in the text colour and
      // white ones in the background colour, which is why Color goes to SetTextColor below.
      PatternBitmap->SetMonochrome(true);
      PatternBitmap->SetTransparentColor(clWhite);
      PatternLoaded = Index;
      FBrush->SetBitmap(nullptr);  // the same bitmap object with new pixels
      FBrush->SetBitmap(PatternBitmap.get());
    }
    SyncObjects();
    SetBkMode(Dc, TRANSPARENT);
    // For the mask marker the pattern is ANDed with the pixels already on the surface instead of
    // getting a background colour of its own.
    if (Mask) SetROP2(Dc, R2_MASKPEN);
    else SetBkColor(Dc, ColorToColorRef(BackColor));
    SetTextColor(Dc, ColorToColorRef(Color));
    return;
  }
  auto* Pic = CB ? CB->ImageIfAny() : nullptr;
  if (Pic && Pic->Graphic() && !Pic->Graphic()->Empty()) {
    FBrush->SetStyle(bsClear);
    FBrush->SetBitmap(Pic->Bitmap());
    SyncObjects();
    SetTextColor(Dc, ColorToColorRef(Color));
    SetBkMode(Dc, OPAQUE);
    SetBkColor(Dc, ColorToColorRef(BackColor));
    return;
  }
  // A bitmap left by an earlier pattern or image would take precedence over the colour and style,
  // so it is detached first.
  if (FBrush->Bitmap()) FBrush->SetBitmap(nullptr);
  if (FBrush->Color() != Color) FBrush->SetColor(Color);
  // Anything above the pattern range is capped at 7, the last platform style.
  const TBrushStyle PS = static_cast<TBrushStyle>(std::min(Style, 7));
  if (FBrush->Style() != PS) FBrush->SetStyle(PS);
  SyncObjects();
  // The background mode decides the gaps of a hatched brush: transparent keeps what lies beneath,
  // opaque fills them with BackColor.
  if (Mask) {
    SetBkMode(Dc, TRANSPARENT);
  } else {
    SetBkMode(Dc, OPAQUE);
    SetBkColor(Dc, ColorToColorRef(BackColor));
  }
}

void TPlotCanvas::ApplyFont(TFont* Font) {
  if (!Font || !FFont) return;
  auto* PF = dynamic_cast<TPlotFont*>(Font);
  // Changes the caller's font too: it takes over the canvas resolution before being copied, so
  // both agree on pixels per inch.
  Font->SetPixelsPerInch(FFont->PixelsPerInch());
  FFont->Assign(Font);
  // The zoom is a percentage applied to the copy only: size 10 at 150 becomes 15, while the
  // caller's font keeps 10.
  if (FFontZoom != 100) FFont->SetSize(R(Font->Size() * FFontZoom * 0.01));
  if (IsMonochrome()) FFont->SetColor(clBlack);
  SyncObjects();
  const Integer Extra = PF ? PF->InterCharSize() : 0;
  HDC Dc = DeviceContext();
  // Character spacing is device state and not part of the font, so it is reset to 0 for a plain
  // font that follows a spaced one.
  if (GetTextCharacterExtra(Dc) != Extra) SetTextCharacterExtra(Dc, Extra);
  if (PF) {
    // TextAt looks up the shadow, outline and gradient through FChartFont.
    FChartFont = PF;
    PF->SetLastCanvas(this);
  }
}

// --- TPlotCanvas3D: binding and state ----------------------------------------------------

TPlotCanvas3D::TPlotCanvas3D() { FFontZoom = 100; }

TPlotCanvas3D::~TPlotCanvas3D() { ReleaseBuffer(); }

// Null while no canvas is bound; BeginFrame or BindCanvas has to come before drawing.
HDC TPlotCanvas3D::DeviceContext() { return FCanvas ? FCanvas->Handle() : nullptr; }

TColor TPlotCanvas3D::QueryBackColor() { return static_cast<TColor>(GetBkColor(DeviceContext())); }
Integer TPlotCanvas3D::QueryBackMode() { return GetBkMode(DeviceContext()); }
Cardinal TPlotCanvas3D::QueryTextAlign() { return GetTextAlign(DeviceContext()); }
void TPlotCanvas3D::ApplyBackColor(TColor Color) { SetBkColor(DeviceContext(), ColorToColorRef(Color)); }
void TPlotCanvas3D::ApplyBackMode(Integer Mode) { SetBkMode(DeviceContext(), Mode); }
void TPlotCanvas3D::ApplyTextAlign(Cardinal Flags) { SetTextAlign(DeviceContext(), Flags); }

TColor TPlotCanvas3D::PixelAt(Integer X, Integer Y) { return static_cast<TColor>(GetPixel(DeviceContext(), X, Y)); }

void TPlotCanvas3D::PutPixel(Integer X, Integer Y, TColor Color) {
  SetPixel(DeviceContext(), X, Y, ColorToColorRef(Color));
}

// A real change marks the buffered picture as outdated, so RepaintFromBuffer refuses it until
// PresentBuffer has run again.
void TPlotCanvas3D::ApplyMonochrome(bool Value) {
  if (FMonochrome == Value) return;
  FMonochrome = Value;
  FRedrawNeeded = true;
  if (FView3DOptions) FView3DOptions->Repaint();
}

void TPlotCanvas3D::ApplyBuffered(bool Value) {
  if (FBuffered == Value) return;
  FBuffered = Value;
  // FKeepBuffer lets the bitmap survive when buffering is switched off. Switching on binds an
  // existing bitmap at once; without one, BeginFrame creates it.
  if (!Value && FBuffer && !FKeepBuffer) {
    ReleaseBuffer();
    FRedrawNeeded = true;
  } else if (Value && FBuffer) {
    BindCanvas(FBuffer->Canvas());
  }
}

void TPlotCanvas3D::ReleaseBuffer() {
  // Unbinds first, because FCanvas would otherwise point into the bitmap destroyed on the next
  // line.
  if (FBuffer && FCanvas == FBuffer->Canvas()) BindCanvas(nullptr);
  FBuffer.reset();
}

void TPlotCanvas3D::BlitBuffer(Integer X, Integer Y, TCanvas* Destination) {
  if (!FBuffer || !Destination) return;
  BitBlt(Destination->Handle(), X, Y, FBuffer->Width(), FBuffer->Height(), FBuffer->Canvas()->Handle(), 0, 0,
         SRCCOPY);
}

// Ends a buffered frame: copies the bitmap to Destination, marks it current, then leaves the
// drawing bound to BindAfter. Without a buffer only the rebinding happens.
void TPlotCanvas3D::PresentBuffer(TCanvas* Destination, TCanvas* BindAfter, TPoint Origin) {
  if (FBuffered && FBuffer) {
    BlitBuffer(Origin.X, Origin.Y, Destination);
    FRedrawNeeded = false;
  }
  BindCanvas(BindAfter);
}

bool TPlotCanvas3D::RepaintFromBuffer() {
  // FCanvas must be the visible canvas by now, normally the one given as BindAfter. False tells
  // the caller to draw the chart afresh.
  if (FRedrawNeeded || !FBuffer || !FCanvas) return false;
  BlitBuffer(0, 0, FCanvas);
  return true;
}

// --- Frame set-up and projection ------------------------------------------------------------

TRect TPlotCanvas3D::BeginFrame(TCanvas* Canvas, TView3DOptions* Options, const TRect& Rect, bool Is3D,
                                TColor BackColor) {
  (void)BackColor;
  FFrameBounds = Rect;
  FView3DOptions = Options;
  if (Options) FFontZoom = Options->FontZoom();
  FIs3D = Is3D;
  FOrthogonalActive = false;
  // Reset for each frame, so a flat frame is not scaled by the zoom of an earlier 3D one.
  FZoomFactor = 1.0;
  if (Is3D) {
    if (Options) {
      FOrthogonalActive = Options->Orthogonal();
      if (FOrthogonalActive) {
        Integer A = Options->OrthoAngle();
        FOrthoX = 1.0;
        // Angles above 90 are mirrored: 120 becomes 60 with FOrthoX at -1, so depth runs to the
        // left instead of the right.
        if (A > 90) {
          FOrthoX = -1.0;
          A = 180 - A;
        }
        const Double Rad = A * DegToRadFactor;
        const Double C = std::cos(Rad);
        // The rise per unit of depth is the tangent of the angle, 1 at 45 degrees and about 1.73
        // at 60. Near 90 the cosine approaches zero, so the factor falls back to 1 instead of
        // growing without limit.
        FOrthoY = C < 0.01 ? 1.0 : std::sin(Rad) / C;
      }
      FZoomFactor = Options->Zoom() * 0.01;
      FZoomText = Options->ZoomText();
    }
    // Runs after FOrthogonalActive is settled, since an orthogonal view needs no sines or cosines
    // and returns at once.
    CalcTrigValues();
  }
  const Integer W = Rect.Right - Rect.Left, H = Rect.Bottom - Rect.Top;
  if (FBuffered) {
    if (!FBuffer) {
      FBuffer = std::make_unique<TBitmap>();
      FBuffer->SetPixelFormat(pf24bit);
    }
    // An inverted rectangle gives a negative size, which is clamped to zero for the bitmap.
    FBuffer->SetSize(std::max(0, W), std::max(0, H));
    // The notifications are removed so that drawing into the off-screen bitmap does not raise
    // change events for every primitive.
    FBuffer->Canvas()->SetOnChange(nullptr);
    FBuffer->Canvas()->SetOnChanging(nullptr);
    BindCanvas(FBuffer->Canvas());
    return {0, 0, W, H};
  }
  BindCanvas(Canvas);
  return Rect;
}

// Turns elevation, rotation and tilt into the factors used by the projection, and switches
// perspective off. CenterProjection turns perspective on again, so it has to run after this.
void TPlotCanvas3D::CalcTrigValues() {
  if (FOrthogonalActive) return;
  Extended A = 0, B = 0, C = 0;
  if (FView3DOptions) {
    A = -static_cast<Extended>(FView3DOptions->ElevationDegrees());
    B = -static_cast<Extended>(FView3DOptions->RotationDegrees());
    C = FView3DOptions->Tilt();
  }
  FHasPerspective = false;
  FPerspectiveScale = 0;
  const Extended K = PiL / 180;
  s1 = std::sin(A * K);
  c1 = std::cos(A * K);
  s2 = std::sin(B * K);
  c2 = std::cos(B * K);
  FHasTilt = C != 0;
  s3 = std::sin(C * K);
  c3 = std::cos(C * K);
  d1 = static_cast<Double>(c2 * s3);
  // d2 and d3 are divisors in ProjectInPlace; the small floor keeps them above zero when the view
  // is edge-on.
  d2 = std::max(static_cast<Double>(c2 * c3), 0.00001);
  d3 = std::max(static_cast<Double>(s1 * s2 * s3 + c1 * c3), 0.00001);
  d4 = static_cast<Double>(c3 * s1 * s2 - c1 * s3);
  d5 = static_cast<Double>(c1 * s2 * s3 - c3 * s1);
  d6 = static_cast<Double>(c1 * c3 * s2 + s1 * s3);
}

// Sets up a rotated projection without BeginFrame. The zoom is left as it was, and the trig step
// comes first because it clears the perspective that CenterProjection then sets.
void TPlotCanvas3D::ProjectFor(Integer Depth, const TRect& Rect) {
  FIs3D = true;
  FOrthogonalActive = false;
  CalcTrigValues();
  CenterProjection(Depth, Rect);
}

void TPlotCanvas3D::CenterProjection(Integer Depth, const TRect& Rect) {
  FXCenter = R((Rect.Left + Rect.Right) / 2 + RotationCenterX);
  FYCenter = R((Rect.Top + Rect.Bottom) / 2 + RotationCenterY);
  FZCenter = R(Depth * 0.5 + RotationCenterZ);
  // The screen centre starts at the pivot and then takes the view offsets, so these shift the
  // picture without changing the point it rotates around.
  FXScreen = FXCenter;
  FYScreen = FYCenter;
  if (FView3DOptions) {
    FXScreen += FView3DOptions->HorizOffset();
    FYScreen += FView3DOptions->VertOffset();
    FHasPerspective = FView3DOptions->Perspective() > 0;
    if (FHasPerspective) {
      const Integer W = Rect.Right - Rect.Left;
      // The scale is relative to the chart width, so larger charts are not distorted more.
      // Perspective 30 at width 400 and zoom 1 gives 0.0005; in an unrotated view a point 200
      // behind the centre is then divided by 1.1. A width of zero or less counts as 1.
      FPerspectiveScale = FView3DOptions->Perspective() * FZoomFactor * (1.0 / 150) / (W > 0 ? W : 1);
    }
  }
}

TPoint TPlotCanvas3D::ProjectToPoint(Integer X, Integer Y, Integer Z) {
  if (FOrthogonalActive) {
    // Depth moves a point sideways and up: with both factors at 1 and zoom 1, a Z of 10 draws it
    // 10 pixels right and 10 higher. FZCenter plays no part here.
    return {R((X - FXCenter + Z * FOrthoX) * FZoomFactor) + FXScreen,
            R((Y - FYCenter - Z * FOrthoY) * FZoomFactor) + FYScreen};
  }
  if (!FIs3D) return {X, Y};
  const Extended Xp = X - FXCenter, Yp = Y - FYCenter, Zp = Z - FZCenter;
  // Rotation comes first, giving T as depth and U as horizontal position; elevation then mixes T
  // with Y. Tilt turns the result within the screen plane, and F scales it by zoom and
  // perspective.
  const Extended T = Zp * c2 - Xp * s2;
  const Extended F =
      FHasPerspective ? FZoomFactor / ((c1 * T + Yp * s1) * FPerspectiveScale + 1) : static_cast<Extended>(FZoomFactor);
  const Extended U = Xp * c2 + Zp * s2;
  const Extended V = Yp * c1 - s1 * T;
  // Without tilt, c3 is 1 and s3 is 0, so the shorter form gives the same point with fewer
  // multiplications.
  if (!FHasTilt) return {RL(U * F) + FXScreen, RL(V * F) + FYScreen};
  return {RL((c3 * U - s3 * V) * F) + FXScreen, RL((c3 * V + s3 * U) * F) + FYScreen};
}

// Same projection as ProjectToPoint, but X and Y keep their fractions until the final rounding,
// which makes curves smoother. Changes to the formula belong in both methods.
TPoint TPlotCanvas3D::ProjectDouble(Double X, Double Y, Integer Z) {
  if (FOrthogonalActive) {
    return {R((X - FXCenter + Z * FOrthoX) * FZoomFactor) + FXScreen,
            R((Y - FYCenter - Z * FOrthoY) * FZoomFactor) + FYScreen};
  }
  if (!FIs3D) return {R(X), R(Y)};
  const Extended Xp = X - FXCenter, Yp = Y - FYCenter, Zp = Z - FZCenter;
  const Extended T = Zp * c2 - Xp * s2;
  const Extended F =
      FHasPerspective ? FZoomFactor / ((c1 * T + Yp * s1) * FPerspectiveScale + 1) : static_cast<Extended>(FZoomFactor);
  const Extended U = Xp * c2 + Zp * s2;
  const Extended V = Yp * c1 - s1 * T;
  return {RL((c3 * U - s3 * V) * F) + FXScreen, RL((c3 * V + s3 * U) * F) + FYScreen};
}

void TPlotCanvas3D::ProjectInPlace(Integer& X, Integer& Y, Integer Z) {
  // A zero zoom has no inverse, so the coordinates are left untouched.
  if (FZoomFactor == 0) return;
  const Double G = 1.0 / FZoomFactor;
  if (FOrthogonalActive) {
    X = R((X - FXScreen) * G - Z * FOrthoX) + FXCenter;
    Y = R((Y - FYScreen) * G + Z * FOrthoY) + FYCenter;
    return;
  }
  if (!FIs3D) return;
  // X is overwritten before Y is computed, and Y still needs the original value.
  const Integer X0 = X;
  const Double Zp = Z - FZCenter;
  X = R(((X0 - FXScreen) * G - Zp * d5 - (Y - FYCenter) * d1) / d3) + FXCenter;
  Y = R(((Y - FYScreen) * G - Zp * d6 - (X0 - FXCenter) * d4) / d2) + FYCenter;
}

void TPlotCanvas3D::SuspendDepth() {
  // There is one slot only, so calls must not be nested: a second suspend would save false and
  // lose the 3D state.
  FSavedIs3D = FIs3D;
  FIs3D = false;
}

void TPlotCanvas3D::RestoreDepth() { FIs3D = FSavedIs3D; }

// --- Flat primitives --------------------------------------------------------------------------

void TPlotCanvas3D::ArcOutline(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4,
                               Integer Y4) {
  FCanvas->Arc(X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}

void TPlotCanvas3D::PieSlice2D(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4,
                               Integer Y4) {
  FCanvas->Pie(X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}

void TPlotCanvas3D::EllipseIn(Integer Left, Integer Top, Integer Right, Integer Bottom) {
  FCanvas->Ellipse(Left, Top, Right, Bottom);
}

void TPlotCanvas3D::RectangleAt(Integer Left, Integer Top, Integer Right, Integer Bottom) {
  FCanvas->Rectangle(Left, Top, Right, Bottom);
}

void TPlotCanvas3D::RoundRectAt(Integer Left, Integer Top, Integer Right, Integer Bottom, Integer CornerWidth,
                                Integer CornerHeight) {
  FCanvas->RoundRect(Left, Top, Right, Bottom, CornerWidth, CornerHeight);
}

// Moves the device position directly; LineToPoint then draws from there through the canvas.
void TPlotCanvas3D::MoveToPoint(Integer X, Integer Y) { MoveToEx(DeviceContext(), X, Y); }

void TPlotCanvas3D::LineToPoint(Integer X, Integer Y) { FCanvas->LineTo(X, Y); }

void TPlotCanvas3D::HorizontalLine(Integer X0, Integer X1, Integer Y) {
  MoveToEx(DeviceContext(), X0, Y);
  FCanvas->LineTo(X1, Y);
}

void TPlotCanvas3D::VerticalLine(Integer X, Integer Y0, Integer Y1) {
  MoveToEx(DeviceContext(), X, Y0);
  FCanvas->LineTo(X, Y1);
}

void TPlotCanvas3D::SegmentLine(Integer X0, Integer Y0, Integer X1, Integer Y1) {
  MoveToEx(DeviceContext(), X0, Y0);
  FCanvas->LineTo(X1, Y1);
}

void TPlotCanvas3D::PolylinePoints(const TPoint* Points, Integer LastIndex) {
  // LastIndex is the index of the last point, not the count: 3 means four points, and a negative
  // value means nothing to draw.
  if (!Points || LastIndex < 0) return;
  SyncObjects();
  Polyline(DeviceContext(), Points, LastIndex + 1);
}

void TPlotCanvas3D::PolygonPoints(const TPoint* Points, Integer LastIndex) {
  if (!Points || LastIndex < 0) return;
  SyncObjects();
  Polygon(DeviceContext(), Points, LastIndex + 1);
}

void TPlotCanvas3D::FillRectArea(const TRect& Rect) {
  SyncObjects();
  // FillRect uses the brush alone, draws no outline and leaves out the right and bottom edges.
  FillRect(DeviceContext(), Rect, FBrush->Handle());
}

void TPlotCanvas3D::EraseRect(const TRect& Rect) { FillRectArea(Rect); }

void TPlotCanvas3D::PlaceGraphic(Integer X, Integer Y, TGraphic* Graphic) {
  if (!Graphic || Graphic->Empty()) return;
  FCanvas->Draw(X, Y, Graphic);
}

void TPlotCanvas3D::StretchGraphic(const TRect& Rect, TGraphic* Graphic) {
  if (!Graphic) return;
  FCanvas->StretchDraw(Rect, Graphic);
}

// Builds the slice as one closed path: outer arc from start to end, a line inward, the inner arc
// back, and a line to the start. Angles are in radians and run counter-clockwise, hence the
// subtraction from YC, as screen Y grows downward.
void TPlotCanvas3D::DonutSlice2D(Integer XC, Integer YC, Integer XRadius, Integer YRadius, Double StartAngle,
                                 Double EndAngle, Double HolePercent) {
  // The hole is a percentage of each radius: 50 with an XRadius of 100 gives an inner radius of
  // 50.
  const Double IX = XRadius * HolePercent / 100.0, IY = YRadius * HolePercent / 100.0;
  auto Outer = [&](Double A) { return TPoint{R(XRadius * std::cos(A)) + XC, YC - R(YRadius * std::sin(A))}; };
  auto Inner = [&](Double A) { return TPoint{R(IX * std::cos(A)) + XC, YC - R(IY * std::sin(A))}; };
  const TPoint OS = Outer(StartAngle), OE = Outer(EndAngle), IS = Inner(StartAngle), IE = Inner(EndAngle);
  HDC Dc = DeviceContext();
  SyncObjects();
  BeginPath(Dc);
  MoveToEx(Dc, OS.X, OS.Y);
  SetArcDirection(Dc, AD_COUNTERCLOCKWISE);
  ArcTo(Dc, XC - XRadius, YC - YRadius, XC + XRadius, YC + YRadius, OS.X, OS.Y, OE.X, OE.Y);
  LineTo(Dc, IE.X, IE.Y);
  // A hole of zero collapses both inner points onto the centre. The device draws a whole ellipse
  // when an arc's ends coincide, so the inner arc is skipped and the slice becomes a pie piece.
  if (!(IE == IS)) {
    SetArcDirection(Dc, AD_CLOCKWISE);
    ArcTo(Dc, XC - R(IX), YC - R(IY), XC + R(IX), YC + R(IY), IE.X, IE.Y, IS.X, IS.Y);
    SetArcDirection(Dc, AD_COUNTERCLOCKWISE);
  }
  LineTo(Dc, OS.X, OS.Y);
  EndPath(Dc);
  StrokeAndFillPath(Dc);
}

// --- Clipping -------------------------------------------------------------------------------

void TPlotCanvas3D::ClipToRect(const TRect& Rect) {
  HDC Dc = DeviceContext();
  TPoint P[2] = {{Rect.Left, Rect.Top}, {Rect.Right, Rect.Bottom}};
  // Clip regions are measured in device units, so the logical corners are converted first.
  LPtoDP(Dc, P, 2);
  ClipWithRegion(Dc, CreateRectRgn(P[0].X, P[0].Y, P[1].X, P[1].Y));
}

void TPlotCanvas3D::ClipToBox3D(const TRect& Rect, Integer Z0, Integer Z1) {
  if (!FIs3D) {
    ClipToRect({Rect.Left + 1, Rect.Top + 1, Rect.Right, Rect.Bottom - 1});
    return;
  }
  std::vector<TPoint> P = {Proj(Rect.Left, Rect.Top, Z0),     Proj(Rect.Right, Rect.Top, Z0),
                           Proj(Rect.Right, Rect.Bottom, Z0), Proj(Rect.Left, Rect.Bottom, Z0),
                           Proj(Rect.Left, Rect.Top, Z1),     Proj(Rect.Right, Rect.Top, Z1),
                           Proj(Rect.Right, Rect.Bottom, Z1), Proj(Rect.Left, Rect.Bottom, Z1)};
  // The outline of a projected box is the convex hull of its eight corners; the call leaves P
  // holding just the hull points, whose number is passed on.
  ConvexHullPoints(P);
  ClipToPolygon(P.data(), static_cast<Integer>(P.size()));
}

// --- Text -----------------------------------------------------------------------------------

void TPlotCanvas3D::TextRectAt(Integer X, Integer Y, const std::string& Text, TRect& R) {
  const Integer W = TextWidthOf(Text), H = TextHeightOf(Text);
  Cardinal Align = QueryTextAlign();
  if (Align > 7) Align -= 8;
  // Only the horizontal alignment bits are kept, so vertical flags do not disturb the comparisons.
  // The parameter R hides the rounding function of the same name here.
  Align &= 7;
  if (Align == TA_RIGHT) R = {X - W, Y, X, Y + H};
  else if (Align == TA_CENTER) R = {X - W / 2, Y, X + W / 2, Y + H};
  else R = {X, Y, X + W, Y + H};
}

void TPlotCanvas3D::WriteText(Integer X, Integer Y, const std::string& Text) {
  SyncObjects();
  ExtTextOutW(DeviceContext(), X, Y, static_cast<Cardinal>(FCanvas->TextFlags()), nullptr, Utf8ToWide(Text));
}

void TPlotCanvas3D::TextAt(Integer X, Integer Y, const std::string& Text) {
  HDC Dc = DeviceContext();
  TPlotShadow* Sh = FChartFont ? FChartFont->ShadowIfAny() : nullptr;
  if (Sh && (Sh->HorizSize() != 0 || Sh->VertSize() != 0)) {
    Integer SX = X, SY = Y;
    // A negative shadow size moves the text instead of the shadow: -3 shifts the text 3 to the
    // right and leaves the shadow at X, while +3 leaves the text and moves the shadow. Either way
    // the pair starts at the given position.
    if (Sh->HorizSize() < 0) X -= Sh->HorizSize();
    else SX += Sh->HorizSize();
    if (Sh->VertSize() < 0) Y -= Sh->VertSize();
    else SY += Sh->VertSize();
    TPlotBlend* Blend = nullptr;
    if (Sh->Transparency() != 0) {
      TRect TR;
      // The blend needs the rectangle the shadow will cover, and it must start before the shadow
      // is written and finish before the text itself.
      TextRectAt(SX, SY, Text, TR);
      Blend = StartBlend(TR, Sh->Transparency());
    }
    SyncObjects();
    // A blend into a metafile draws into a layer: the DC is asked again.
    SetTextColor(DeviceContext(), ColorToColorRef(Sh->Color()));
    WriteText(SX, SY, Text);
    if (Blend) FinishBlend(Blend);
  }
  SyncObjects();
  SetTextColor(Dc, ColorToColorRef(FFont->Color()));
  TChartHiddenPen* Out = FChartFont ? FChartFont->OutLineIfAny() : nullptr;
  TPlotFontGradient* Grad = FChartFont ? FChartFont->GradientIfAny() : nullptr;
  const bool OutVisible = Out && Out->Visible();
  const bool GradVisible = Grad && Grad->Visible();
  // Plain text goes straight to the device; only an outline or a gradient needs the slower path
  // drawing below.
  if (!OutVisible && !GradVisible) {
    WriteText(X, Y, Text);
    return;
  }
  const TColor FontColor = FFont->Color();
  if (OutVisible) ApplyPen(Out);
  else FPen->SetStyle(psClear);
  FBrush->SetBitmap(nullptr);
  // A font colour of clNone gives hollow letters: the black set here is not used for a fill,
  // because StrokePath is chosen at the end.
  FBrush->SetColor(FontColor == clNone ? clBlack : FontColor);
  FBrush->SetStyle(bsSolid);
  // Must be transparent while the path is recorded; in opaque mode the path would take in the
  // character cells as well as the glyphs.
  ApplyBackMode(TRANSPARENT);
  auto BuildPath = [&] {
    SyncObjects();
    BeginPath(Dc);
    ExtTextOutW(Dc, X, Y, 0, nullptr, Utf8ToWide(Text));
    EndPath(Dc);
  };
  BuildPath();
  if (GradVisible) {
    // With the gradient's outline option the path is widened to the area the pen would cover, so
    // the gradient colours the letter edges and the method returns without stroking.
    if (Grad->Outline()) WidenPath(Dc);
    ClipWithRegion(Dc, PathToRegion(Dc));
    TRect TR;
    TextRectAt(X, Y, Text, TR);
    Grad->FillGradientRect(this, TR);
    RestoreClip();
    if (Grad->Outline()) return;
    if (OutVisible) {
      // Turning the path into a region used it up, so it is recorded again for the outline. The
      // clear brush then keeps the final fill from covering the gradient.
      BuildPath();
      FBrush->SetStyle(bsClear);
    }
  }
  if (!OutVisible) return;
  SyncObjects();
  if (FontColor == clNone) StrokePath(Dc);
  else StrokeAndFillPath(Dc);
}

namespace {
// Selects Font into the device for one call and deletes it afterwards.
template <class F>
void WithFont(TPlotCanvas* C, HFONT Font, F Action) {
  // The canvas objects are brought up to date before Font replaces the selected one. The old font
  // is put back before the deletion, because a font must not be deleted while selected; callers
  // hand over ownership.
  C->SyncObjects();
  HDC Dc = C->DeviceContext();
  HGDIOBJ Old = SelectObject(Dc, Font);
  Action();
  SelectObject(Dc, Old);
  DeleteObject(Font);
}
}  // namespace

void TPlotCanvas3D::RotatedTextAt(Integer X, Integer Y, const std::string& Text, Double Angle) {
  while (Angle > 360) Angle -= 360;
  FBrush->SetStyle(bsClear);
  LOGFONTW LF;
  GetLogFont(FFont->Handle(), LF);
  // The device counts angles in tenths of a degree, so 45 becomes 450.
  LF.lfEscapement = LF.lfOrientation = R(Angle * 10);
  // Restricts the choice to TrueType fonts, since bitmap fonts cannot be turned freely.
  LF.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  LF.lfQuality = PlotRotatedTextQuality;
  if (FZoomText && FZoomFactor != 1) {
    const Integer Points = std::max(1, R(FFont->Size() * FZoomFactor));
    // A negative height asks for the character height instead of the cell height. Size 10 at zoom
    // 1.5 is 15 points, which at 96 pixels per inch gives -20.
    LF.lfHeight = -R(Points * static_cast<Double>(FFont->PixelsPerInch()) / 72);
  }
  WithFont(this, CreateFontIndirectW(LF), [&] { TextAt(X, Y, Text); });
}

void TPlotCanvas3D::TextAt3D(Integer X, Integer Y, Integer Z, const std::string& Text) {
  const TPoint P = Proj(X, Y, Z);
  if (FZoomText && FZoomFactor != 1) {
    const Integer Size = FFont->Size();
    // At least one point is kept, because a height of 0 would make the system pick its default
    // size.
    const Integer Zoomed = std::max(1, R(Size * FZoomFactor));
    // When rounding leaves the size unchanged, no temporary font is needed and the text is drawn
    // with the current one.
    if (Zoomed != Size) {
      LOGFONTW LF;
      GetLogFont(FFont->Handle(), LF);
      LF.lfHeight = -R(Zoomed * static_cast<Double>(FFont->PixelsPerInch()) / 72);
      WithFont(this, CreateFontIndirectW(LF), [&] { TextAt(P.X, P.Y, Text); });
      return;
    }
  }
  TextAt(P.X, P.Y, Text);
}

void TPlotCanvas3D::RotatedTextAt3D(Integer X, Integer Y, Integer Z, const std::string& Text, Double Angle) {
  const TPoint P = Proj(X, Y, Z);
  RotatedTextAt(P.X, P.Y, Text, Angle);
}

// --- Projected primitives ------------------------------------------------------------------

void TPlotCanvas3D::MoveTo3D(Integer X, Integer Y, Integer Z) {
  const TPoint P = Proj(X, Y, Z);
  MoveToEx(DeviceContext(), P.X, P.Y);
}

void TPlotCanvas3D::LineTo3D(Integer X, Integer Y, Integer Z) {
  const TPoint P = Proj(X, Y, Z);
  FCanvas->LineTo(P.X, P.Y);
}

void TPlotCanvas3D::Line3D(Integer X0, Integer Y0, Integer X1, Integer Y1, Integer Z) {
  // The order matters: the first call leaves the current position from which LineTo3D draws.
  MoveTo3D(X0, Y0, Z);
  LineTo3D(X1, Y1, Z);
}

void TPlotCanvas3D::HorizontalLine3D(Integer X0, Integer X1, Integer Y, Integer Z) { Line3D(X0, Y, X1, Y, Z); }
void TPlotCanvas3D::VerticalLine3D(Integer X, Integer Y0, Integer Y1, Integer Z) { Line3D(X, Y0, X, Y1, Z); }

void TPlotCanvas3D::DepthLine3D(Integer X, Integer Y, Integer Z0, Integer Z1) {
  MoveTo3D(X, Y, Z0);
  LineTo3D(X, Y, Z1);
}

TColor TPlotCanvas3D::PixelAt3D(Integer X, Integer Y, Integer Z) {
  const TPoint P = Proj(X, Y, Z);
  return PixelAt(P.X, P.Y);
}

void TPlotCanvas3D::PutPixel3D(Integer X, Integer Y, TColor Color, Integer Z) {
  const TPoint P = Proj(X, Y, Z);
  if (FPen->Width() <= 1) {
    PutPixel(P.X, P.Y, Color);
    return;
  }
  // A wide pen leaves a dot of its own colour. A zero-length line draws
  // nothing on this device, so the dot is a one-pixel step.
  MoveToEx(DeviceContext(), P.X, P.Y);
  FCanvas->LineTo(P.X + 1, P.Y);
}

// Draws whatever CurrentQuad holds, so QuadOf or a direct assignment has to come first.
void TPlotCanvas3D::FillProjectedQuad() { PolygonPoints(CurrentQuad.data(), 3); }

void TPlotCanvas3D::QuadOf(const TPoint3D& A, const TPoint3D& B, const TPoint3D& C, const TPoint3D& D) {
  CurrentQuad = {Proj(A.X, A.Y, A.Z), Proj(B.X, B.Y, B.Z), Proj(C.X, C.Y, C.Z), Proj(D.X, D.Y, D.Z)};
}

// The sign of the cross product at corner 2 tells which way the projected quad turns on screen.
// The corners 0,0 then 10,0 then 10,10 then 0,10 give 100 and so answer 1; the reverse order gives
// -1, and a quad seen edge-on gives 0. The products use 64 bits so large coordinates do not
// overflow them.
Integer TPlotCanvas3D::QuadCullValue() const {
  const TFourPoints& Q = CurrentQuad;
  const Int64 V = Int64(Q[3].X - Q[2].X) * (Q[1].Y - Q[2].Y) - Int64(Q[1].X - Q[2].X) * (Q[3].Y - Q[2].Y);
  return V > 0 ? 1 : V < 0 ? -1 : 0;
}

void TPlotCanvas3D::RectangleAtDepth(const TRect& Rect, Integer Z) {
  QuadOf({Rect.Left, Rect.Top, Z}, {Rect.Right, Rect.Top, Z}, {Rect.Right, Rect.Bottom, Z},
         {Rect.Left, Rect.Bottom, Z});
  FillProjectedQuad();
}

void TPlotCanvas3D::PlaneOfFourPoints(TPoint P0, TPoint P1, TPoint P2, TPoint P3, Integer Z) {
  // The corners are joined in the order given, so they must run around the outline; a crossed
  // order would draw a bow tie.
  QuadOf({P0.X, P0.Y, Z}, {P1.X, P1.Y, Z}, {P2.X, P2.Y, Z}, {P3.X, P3.Y, Z});
  FillProjectedQuad();
}

void TPlotCanvas3D::PlaneAlongDepth(TPoint P0, TPoint P1, Integer Z0, Integer Z1) {
  QuadOf({P0.X, P0.Y, Z0}, {P1.X, P1.Y, Z0}, {P1.X, P1.Y, Z1}, {P0.X, P0.Y, Z1});
  FillProjectedQuad();
}

void TPlotCanvas3D::HorizontalPlane3D(Integer X0, Integer Y, Integer X1, Integer Z0, Integer Z1) {
  QuadOf({X0, Y, Z0}, {X1, Y, Z0}, {X1, Y, Z1}, {X0, Y, Z1});
  FillProjectedQuad();
}

void TPlotCanvas3D::SidePlane3D(Integer X, Integer Y0, Integer Y1, Integer Z0, Integer Z1) {
  QuadOf({X, Y0, Z0}, {X, Y0, Z1}, {X, Y1, Z1}, {X, Y1, Z0});
  FillProjectedQuad();
}

void TPlotCanvas3D::QuadBetweenDepths(const TFourPoints& P, Integer Z0, Integer Z1) {
  // The first two points lie at Z0 and the last two at Z1, which makes a sloping face between the
  // depths.
  CurrentQuad = {ProjectDouble(P[0].X, P[0].Y, Z0), ProjectDouble(P[1].X, P[1].Y, Z0),
                 ProjectDouble(P[2].X, P[2].Y, Z1), ProjectDouble(P[3].X, P[3].Y, Z1)};
  FillProjectedQuad();
}

void TPlotCanvas3D::PolygonAtDepth(const TPoint* Points, Integer LastIndex, Integer Z) {
  if (!Points || LastIndex < 0) return;
  std::vector<TPoint> P(static_cast<size_t>(LastIndex) + 1);
  for (Integer I = 0; I <= LastIndex; ++I) P[I] = Proj(Points[I].X, Points[I].Y, Z);
  PolygonPoints(P.data(), LastIndex);
}

void TPlotCanvas3D::PolylineAtDepth(const TPoint* Points, Integer LastIndex, Integer Z) {
  if (!Points || LastIndex < 0) return;
  std::vector<TPoint> P(static_cast<size_t>(LastIndex) + 1);
  for (Integer I = 0; I <= LastIndex; ++I) P[I] = Proj(Points[I].X, Points[I].Y, Z);
  PolylinePoints(P.data(), LastIndex);
}

void TPlotCanvas3D::TriangleAtDepth(TPoint P0, TPoint P1, TPoint P2, Integer Z) {
  const TPoint P[3] = {Proj(P0.X, P0.Y, Z), Proj(P1.X, P1.Y, Z), Proj(P2.X, P2.Y, Z)};
  PolygonPoints(P, 2);
}

void TPlotCanvas3D::Triangle3D(const TTrianglePoints3D& Points, TColor Color) {
  TPoint P[3];
  for (Integer I = 0; I < 3; ++I) P[I] = Proj(Points[I].X, Points[I].Y, Points[I].Z);
  // A clear brush is left alone, so the triangle stays hollow whatever Color says.
  if (FBrush->Style() != bsClear) FBrush->SetColor(Color);
  PolygonPoints(P, 2);
}

void TPlotCanvas3D::EllipseAtDepth(Integer Left, Integer Top, Integer Right, Integer Bottom, Integer Z) {
  // An orthogonal view shifts and scales but does not turn, so the shape stays an ordinary ellipse
  // and two projected corners are enough.
  if (FOrthogonalActive) {
    const TPoint A = Proj(Left, Top, Z), B = Proj(Right, Bottom, Z);
    EllipseIn(A.X, A.Y, B.X, B.Y);
    return;
  }
  if (!FIs3D) {
    // The device leaves out the right and bottom edges, so one pixel is added to reach them.
    EllipseIn(Left, Top, Right + 1, Bottom + 1);
    return;
  }
  const Integer CX = (Left + Right) / 2, CY = (Top + Bottom) / 2;
  const Integer RX = (Right - Left) / 2, RY = (Bottom - Top) / 2;
  TPoint P[64];
  P[0] = ProjectDouble(CX, Bottom, Z);
  // 63 steps over 64 points make a full turn, about 5.7 degrees each, starting and ending at the
  // bottom of the ellipse.
  const Double Step = 2 * std::numbers::pi / 63;
  for (Integer I = 1; I < 64; ++I)
    P[I] = ProjectDouble(CX + RX * std::sin(I * Step), CY + RY * std::cos(I * Step), Z);
  if (FBrush->Style() != bsClear) {
    const TPoint C = Proj(CX, CY, Z);
    const TPenStyle Old = FPen->Style();
    // The fill is a fan of triangles around the centre. Their pen is cleared so the spokes do not
    // show, and the old style returns for the outline drawn afterwards.
    FPen->SetStyle(psClear);
    for (Integer I = 1; I < 64; ++I) {
      const TPoint T[3] = {C, P[I - 1], P[I]};
      PolygonPoints(T, 2);
    }
    FPen->SetStyle(Old);
  }
  if (FPen->Style() != psClear) PolylinePoints(P, 63);
}

void TPlotCanvas3D::SphereShape(Integer X, Integer Y, Integer Z, Double Radius) {
  // The sphere is drawn as a flat ellipse at a single depth; a radius of 2.6 is rounded to 3.
  const Integer Rr = R(Radius);
  EllipseAtDepth(X - Rr, Y - Rr, X + Rr, Y + Rr, Z);
}

// One polygon per picture pixel, each corner projected.
void TCanvas3D::DrawImageProjected(const TRect& Rect, TGraphic* Graphic, Integer Z) {
  if (!Graphic || Graphic->Empty()) return;
  std::unique_ptr<TBitmap> Copy;
  TBitmap* Bmp = dynamic_cast<TBitmap*>(Graphic);
  // Pixels are read from a bitmap, so any other kind of graphic is first drawn into a temporary
  // 24-bit copy that lives until the method returns.
  if (!Bmp) {
    Copy = std::make_unique<TBitmap>();
    Copy->SetPixelFormat(pf24bit);
    Copy->SetSize(Graphic->Width(), Graphic->Height());
    Copy->Canvas()->Draw(0, 0, Graphic);
    Bmp = Copy.get();
  }
  // Without this each pixel would get an outline; the pen is still clear when the method returns.
  FPen->SetStyle(psClear);
  const Integer W = Bmp->Width(), H = Bmp->Height();
  const Double SX = static_cast<Double>(Rect.Right - Rect.Left) / W;
  const Double SY = static_cast<Double>(Rect.Bottom - Rect.Top) / H;
  TDibImage* Img = Bmp->Image();
  HDC Dc = DeviceContext();
  SyncObjects();
  HGDIOBJ OldBrush = nullptr;
  // The stock DC brush changes colour with a single call, which avoids creating a brush for each
  // pixel. Without that support the loop recolours FBrush and syncs it every time.
  if (PlotHasDCBrushColor) OldBrush = SelectObject(Dc, GetStockObject(DC_BRUSH));
  Integer Y0 = Rect.Top;
  for (Integer Row = 0; Row < H; ++Row) {
    const Integer Y1 = R((Row + 1) * SY) + Rect.Top;
    Integer X0 = Rect.Left;
    for (Integer Col = 0; Col < W; ++Col) {
      // Edges are rounded from the running total, not by adding rounded widths: 3 columns over 100
      // pixels end at 33, 67 and 100. Each cell starts where the last one ended, so no gaps appear
      // and the error does not build up.
      const Integer X1 = R((Col + 1) * SX) + Rect.Left;
      const COLORREF C = Img->GetColor(Col, Row);
      if (PlotHasDCBrushColor) {
        SetDCBrushColor(Dc, C);
      } else {
        FBrush->SetColor(static_cast<TColor>(C));
        SyncObjects();
      }
      const TPoint P[4] = {ProjectToPoint(X0, Y0, Z), ProjectToPoint(X1, Y0, Z), ProjectToPoint(X1, Y1, Z),
                           ProjectToPoint(X0, Y1, Z)};
      Polygon(Dc, P, 4);
      X0 = X1;
    }
    Y0 = Y1;
  }
  // Puts back the brush that was selected before the stock one, so the device again holds what the
  // canvas expects.
  if (OldBrush) SelectObject(Dc, OldBrush);
}
