/*
 * Provides the settings objects of a chart (pens, brush, font, 3-D view) and the base layer of its
 * drawing canvas, with the colour and geometry helpers they share. A setter stores a changed value
 * and then notifies the owner or repaints the panel, while constructors set their defaults without
 * notifying. The canvas needs BindCanvas before any drawing; it then works through the pen, brush
 * and font of the bound canvas. Clipping keeps one saved region for the whole unit, so clips and
 * RestoreClip calls should come in pairs and not nest deeper than one level.
 */
#include "chart/engine/canvas/PlotCanvas.h"

#include "chart/engine/canvas/PlotCanvasInternal.h"
#include "platform/controls/Controls.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>

// --- Unit-wide state ---------------------------------------------------------------

bool PlotIsNT = true;
bool PlotAlphaBlendUsable = true;
bool PlotHasDCBrushColor = true;
bool PlotHasDCPenColor = true;
Integer PlotConeSides = 16;
Integer PlotDarkerAmount = 128;
Integer PlotDarkAmount = 64;
Byte PlotRotatedTextQuality = ANTIALIASED_QUALITY;
// Read by new fonts, by IsNameStored and by ResetDrawingState. Changing it later leaves existing
// fonts as they are, but they then count as differing from the default.
std::string PlotDefaultFontName = "Arial";
Integer PlotDefaultFontSize = 8;
THtmlTextOutProc PlotHtmlTextOut = nullptr;

namespace plotcanvas {
// Created by the first clip and then reused as the target of GetClipRgn; it belongs to the unit,
// not to a canvas.
HRGN SavedClipRegion = nullptr;
// Tells whether SavedClipRegion holds a real clip. When false, the device had no clip region, and
// RestoreClip removes clipping altogether.
bool HadClipRegion = false;

Integer R(Double V) { return static_cast<Integer>(Round(V)); }
Integer RL(Extended V) {
  // nearbyint rounds in the current mode, which stays round-to-nearest-even.
  const Extended N = std::nearbyintl(V);
  // The range test is negated on purpose: NaN fails both comparisons and so also ends up as
  // INT32_MIN, instead of reaching a cast with an undefined result.
  if (!(N >= INT32_MIN && N <= INT32_MAX)) return INT32_MIN;
  return static_cast<Integer>(N);
}
}  // namespace plotcanvas

using namespace plotcanvas;

const TTypeInfo* TChartBrushStyleTypeInfo() {
  // A function-local static is built once, on the first call, so the returned pointer stays valid
  // and is the same for every caller.
  static const TTypeInfo Info = MakeIntegerTypeInfo("TChartBrushStyle", 0, 56);
  return &Info;
}

// --- Colours ------------------------------------------------------------------------

TColor DarkerColor(TColor Color, Integer Amount) {
  const COLORREF C = ColorToColorRef(Color);
  // Clamps at 0 before the cast to Byte, which would otherwise wrap. With Amount 64, a channel of
  // 200 becomes 136 and a channel of 50 becomes 0.
  auto Down = [Amount](Integer V) { return V > Amount ? V - Amount : 0; };
  return static_cast<TColor>(RGB(static_cast<Byte>(Down(GetRValue(C))), static_cast<Byte>(Down(GetGValue(C))),
                                 static_cast<Byte>(Down(GetBValue(C)))));
}

TColor LighterColor(TColor Color, Integer Amount) {
  const COLORREF C = ColorToColorRef(Color);
  // Clamps at both ends, so a negative Amount darkens. With Amount 64, 100 becomes 164 and 200
  // becomes 255; with Amount -128, 100 becomes 0.
  auto Up = [Amount](Integer V) { return V + Amount >= 256 ? 255 : std::max(0, V + Amount); };
  return static_cast<TColor>(RGB(static_cast<Byte>(Up(GetRValue(C))), static_cast<Byte>(Up(GetGValue(C))),
                                 static_cast<Byte>(Up(GetBValue(C)))));
}

TRGBTriple ColorToRGBTriple(TColor Color) {
  const COLORREF C = ColorToColorRef(Color);
  // The order is blue, green, red because the struct declares its fields that way round.
  return {GetBValue(C), GetGValue(C), GetRValue(C)};
}

TGLColor ColorToGLColor(TColor Color) {
  const COLORREF C = ColorToColorRef(Color);
  return {GetRValue(C) / 255.0f, GetGValue(C) / 255.0f, GetBValue(C) / 255.0f, 1.0f};
}

// The caller owns the returned pen and has to delete it with DeleteObject.
HPEN CreateSmallDotsPen(TColor Color, Integer Space) {
  LOGBRUSH B{BS_SOLID, ColorToColorRef(Color), 0};
  // PS_ALTERNATE sets every other pixel and is valid only for cosmetic pens, so this case can't
  // share the geometric pen below.
  if (Space <= 0) return ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, B);
  // A dash of length zero leaves just the dot made by the pen's width and round caps. With Space 3
  // the gap is 4, so dots start 4 units apart with 3 free units between them.
  const Cardinal Dashes[2] = {0, static_cast<Cardinal>(Space) + 1};
  return ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE, 1, B, 2, Dashes);
}

// --- Point and rectangle functions ---------------------------------------------------

bool TriangleFacesAway(TPoint P0, TPoint P1, TPoint P2) {
  // Cross product of the two edges that meet at P1, multiplied in 64 bits so that large
  // coordinates don't overflow. For (0,0), (10,0), (10,10) it is -10 * 10 - 0 * 0 = -100, hence
  // true: with y down, that is clockwise on the screen. Points on one line give 0 and so false.
  const Int64 V = Int64(P0.X - P1.X) * (P2.Y - P1.Y) - Int64(P2.X - P1.X) * (P0.Y - P1.Y);
  return V < 0;
}

bool TriangleFacesAway(const TTrianglePoints& P) { return TriangleFacesAway(P[0], P[1], P[2]); }

// All four edges count as inside, unlike the usual rectangle rule that leaves out right and
// bottom. Corners may come in either order.
bool RectContainsXY(const TRect& R, Integer X, Integer Y) {
  return X >= std::min(R.Left, R.Right) && X <= std::max(R.Left, R.Right) && Y >= std::min(R.Top, R.Bottom) &&
         Y <= std::max(R.Top, R.Bottom);
}

TRect NormalizedRect(const TRect& R) {
  return {std::min(R.Left, R.Right), std::min(R.Top, R.Bottom), std::max(R.Left, R.Right),
          std::max(R.Top, R.Bottom)};
}

// Plain differences: a rectangle with swapped corners gives negative sizes, so normalize it first
// if that matters.
void RectExtent(const TRect& R, Integer& Width, Integer& Height) {
  Width = R.Right - R.Left;
  Height = R.Bottom - R.Top;
}

void RectCenter(const TRect& R, Integer& X, Integer& Y) {
  // Integer division drops the half towards zero: 0 and 5 give 2, -5 and 0 give -2.
  X = (R.Left + R.Right) / 2;
  Y = (R.Top + R.Bottom) / 2;
}

TRect PolygonBounds(const TPoint* Points, Integer Count) {
  // Without points the result is a default rectangle, not an error.
  if (Count <= 0 || !Points) return {};
  TRect B{Points[0].X, Points[0].Y, Points[0].X, Points[0].Y};
  for (Integer I = 1; I < Count; ++I) {
    B.Left = std::min(B.Left, Points[I].X);
    B.Top = std::min(B.Top, Points[I].Y);
    B.Right = std::max(B.Right, Points[I].X);
    B.Bottom = std::max(B.Bottom, Points[I].Y);
  }
  // Right and bottom lie one past the last point, so that the rectangle covers it. A single point
  // (3,4) gives 3, 4, 4, 5.
  ++B.Right;
  ++B.Bottom;
  return B;
}

// Gives the point that lies Distance before To, seen from From: (0,0) to (10,0) with 4 gives
// (6,0). Distance isn't limited to the length of the line, so a larger one lands behind From.
TPoint PointBackAlongLine(TPoint From, TPoint To, Integer Distance) {
  // Vertical lines are done in whole numbers without trigonometry. If both points are equal, this
  // branch moves up, to To.Y - Distance.
  if (From.X == To.X) return {To.X, To.Y < From.Y ? To.Y + Distance : To.Y - Distance};
  const Double A = std::atan2(static_cast<Double>(To.Y - From.Y), static_cast<Double>(To.X - From.X));
  return {To.X - R(Distance * std::cos(A)), To.Y - R(Distance * std::sin(A))};
}

Double Hypotenuse(Double A, Double B) { return std::sqrt(A * A + B * B); }
void SwapIntegerPair(Integer& A, Integer& B) { std::swap(A, B); }
void SwapDoublePair(Double& A, Double& B) { std::swap(A, B); }

// A Graham scan: sort the points by direction from an extreme pivot, then walk them and drop those
// that don't turn the right way. The hull comes back in walking order with the pivot last. Four
// points on one horizontal line come back as just its two ends, still with true.
bool ConvexHullPoints(std::vector<TPoint>& P) {
  const size_t N = P.size();
  if (N < 3) return false;
  // Three points are returned untouched, even when they lie on one line.
  if (N == 3) return true;
  // Pivot: smallest y, among equal y the largest x.
  size_t Piv = 0;
  for (size_t I = 1; I < N; ++I)
    if (P[I].Y < P[Piv].Y || (P[I].Y == P[Piv].Y && P[I].X > P[Piv].X)) Piv = I;
  const TPoint Pivot = P[Piv];
  // Fills the pivot's place with the last point; the lost order doesn't matter, since the points
  // are sorted next.
  P[Piv] = P.back();
  P.pop_back();
  std::vector<std::pair<Double, TPoint>> Keyed;
  Keyed.reserve(P.size());
  for (const TPoint& Q : P) {
    // The key is the negated cosine of the direction from the pivot. No point lies above the
    // pivot, so the key grows steadily from right to left and no arctangent is needed.
    const Double Dx = Pivot.X - Q.X, Dy = Pivot.Y - Q.Y;
    const Double D = std::sqrt(Dx * Dx + Dy * Dy);
    // A copy of the pivot has no direction; the fixed key 0 avoids dividing by zero.
    Keyed.push_back({D == 0 ? 0.0 : Dx / D, Q});
  }
  std::stable_sort(Keyed.begin(), Keyed.end(),
                   [](const auto& A, const auto& B) { return A.first < B.first; });
  for (size_t I = 0; I < Keyed.size(); ++I) P[I] = Keyed[I].second;
  // Walk the sorted points, dropping every point that turns the wrong way.
  Integer I = 1;
  while (I < static_cast<Integer>(P.size())) {
    if (I == 0) {  // the first point stays without a test
      I = 1;
      continue;
    }
    const Integer Last = static_cast<Integer>(P.size()) - 1;
    const TPoint A = P[I - 1];
    const TPoint Q = P[I];
    // The last point is tested against the pivot, which closes the outline.
    const TPoint B = I < Last ? P[I + 1] : Pivot;
    // Negative means that Q is a true corner. For (10,10), (0,10), (0,0) it is 10 * -10 - 0 * 0 =
    // -100, so Q stays. For (10,10), (5,5), (0,10) it is 5 * 5 - -5 * 5 = 50, so the inner point
    // goes. Zero, a point on a straight edge or a repeated neighbour, is dropped too.
    const Int64 Cross = Int64(A.X - Q.X) * (B.Y - Q.Y) - Int64(B.X - Q.X) * (A.Y - Q.Y);
    if (Cross < 0) {
      ++I;
    } else {
      P.erase(P.begin() + I);
      // Steps back because the point before has a new neighbour and may no longer be a corner.
      --I;
    }
  }
  P.push_back(Pivot);
  return true;
}

// --- Chart pens -----------------------------------------------------------------------

TChartPen::TChartPen(TNotifyEvent ChangeHandler) { SetOnChange(std::move(ChangeHandler)); }

// The chart settings are copied only from another chart pen; the platform part is left to the base
// class for any source. The setters notify one by one, so a single Assign can run the change
// handler several times.
void TChartPen::Assign(TPersistent* Source) {
  if (auto* P = dynamic_cast<TChartPen*>(Source)) {
    if (P == this) return;
    SetVisible(P->FVisible);
    SetSmallDots(P->FSmallDots);
    SetSmallSpace(P->FSmallSpace);
    SetEndStyle(P->FEndStyle);
  }
  inherited::Assign(Source);
}

void TChartPen::SetEndStyle(TPenEndStyle Value) {
  // Returning on an equal value keeps the owner from repainting for nothing; the setters below
  // follow the same rule.
  if (FEndStyle == Value) return;
  FEndStyle = Value;
  Changed();
}

void TChartPen::SetSmallDots(bool Value) {
  if (FSmallDots == Value) return;
  FSmallDots = Value;
  Changed();
}

void TChartPen::SetSmallSpace(Integer Value) {
  if (FSmallSpace == Value) return;
  FSmallSpace = Value;
  Changed();
}

void TChartPen::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  Changed();
}

void TChartPen::Publish(TPublisher<TChartPen>& P) {
  P.Property("Color", &TChartPen::Color, &TChartPen::SetColor).Type(TColorTypeInfo()).Stored(&TChartPen::IsColorStored);
  P.Property("Style", &TChartPen::Style, &TChartPen::SetStyle).Stored(&TChartPen::IsStyleStored);
  P.Property("EndStyle", &TChartPen::EndStyle, &TChartPen::SetEndStyle).Stored(&TChartPen::IsEndStyleStored);
  // The defaults given here and for SmallSpace equal the field initialisers, false and 0; change
  // them together.
  P.Property("SmallDots", &TChartPen::SmallDots, &TChartPen::SetSmallDots).Default(false);
  P.Property("SmallSpace", &TChartPen::SmallSpace, &TChartPen::SetSmallSpace).Default(0);
  P.Property("Visible", &TChartPen::Visible, &TChartPen::SetVisible).Stored(&TChartPen::IsVisibleStored);
}

TChartHiddenPen::TChartHiddenPen(TNotifyEvent ChangeHandler) : TChartPen(std::move(ChangeHandler)) {
  // Makes hidden the default as well, so that a new pen doesn't report its Visible as something to
  // store.
  SetDefaultVisible(false);
  TNotifyEvent H = OnChange();
  // The handler is taken off while the pen hides itself. Otherwise creating the pen would notify
  // the owner, for example when TPlotFont::OutLine is merely read.
  SetOnChange(nullptr);
  SetVisible(false);
  SetOnChange(H);
}

namespace {
template <class P>
void QuietPenDefaults(P* Pen, TColor Color, TPenStyle Style) {
  // Takes the handler off for the two setters and puts it back, so that a constructor can set its
  // look without a notification.
  TNotifyEvent H = Pen->OnChange();
  Pen->SetOnChange(nullptr);
  Pen->SetColor(Color);
  Pen->SetStyle(Style);
  Pen->SetOnChange(H);
}
}  // namespace

TDottedGrayPen::TDottedGrayPen(TNotifyEvent ChangeHandler) : TChartPen(std::move(ChangeHandler)) {
  // The stored defaults must match the values set below; otherwise an untouched pen would count as
  // changed in IsColorStored and IsStyleStored.
  FDefaultColor = clGray;
  FDefaultStyle = psDot;
  QuietPenDefaults(this, clGray, psDot);
}

TDarkGrayPen::TDarkGrayPen(TNotifyEvent ChangeHandler) : TChartPen(std::move(ChangeHandler)) {
  // FDefaultStyle isn't set here because the base class already starts it at psSolid.
  FDefaultColor = clGray;
  QuietPenDefaults(this, clGray, psSolid);
}

TWhitePen::TWhitePen(TNotifyEvent ChangeHandler) : TChartPen(std::move(ChangeHandler)) {
  FDefaultColor = clWhite;
  QuietPenDefaults(this, clWhite, psSolid);
}

// --- Chart brush ------------------------------------------------------------------------

TChartBrush::TChartBrush(TNotifyEvent ChangeHandler) {
  // Set before the handler is attached, so construction doesn't notify.
  SetColor(clDefault);
  SetOnChange(std::move(ChangeHandler));
}

TChartBrush::~TChartBrush() = default;

void TChartBrush::Assign(TPersistent* Source) {
  if (auto* B = dynamic_cast<TChartBrush*>(Source)) {
    if (B == this) return;
    SetImage(B->FImage.get());
    inherited::Assign(Source);
    // The platform part of a pattern brush holds only bsClear, so the real style number, 8 to 56,
    // has to be copied separately.
    FChartStyle = B->FChartStyle;
    return;
  }
  inherited::Assign(Source);
  // A plain platform brush has no pattern number, so its own style becomes the chart style.
  if (auto* B = dynamic_cast<TBrush*>(Source)) FChartStyle = static_cast<TChartBrushStyle>(B->Style());
}

void TChartBrush::SetStyle(TChartBrushStyle Value) {
  // Checked before anything is changed, so a rejected value leaves the brush as it was.
  if (Value < 0 || Value > 56) throw ERangeError("brush style " + IntToStr(Value) + " outside 0..56");
  if (FChartStyle == Value) return;
  FChartStyle = Value;
  // The platform brush cannot hold a pattern style: it stays clear, so that
  // nobody fills with a wrong colour by accident; the canvas selects the pattern.
  TNotifyEvent H = OnChange();
  // With the handler off, the platform setter stays silent and Changed below sends the one
  // notification.
  SetOnChange(nullptr);
  // The call must name TBrush: the overload for TBrushStyle in this class leads back into this
  // method. Style 3 is passed on as it is, style 20 becomes bsClear.
  TBrush::SetStyle(Value < 8 ? static_cast<TBrushStyle>(Value) : bsClear);
  SetOnChange(H);
  Changed();
}

// Reading creates the picture and thereby makes HasImage true, so use ImageIfAny just to look. The
// handler passes later edits of the picture on to the brush's owner.
TPicture* TChartBrush::Image() {
  if (!FImage) {
    FImage = std::make_unique<TPicture>();
    FImage->SetOnChange(TNotifyEvent(this, &TChartBrush::ImageChanged));
  }
  return FImage.get();
}

void TChartBrush::ImageChanged(TObject*) { Changed(); }

void TChartBrush::SetImage(TPicture* Value) {
  if (!Value) FImage.reset();
  else Image()->Assign(Value);
  Changed();
}

void TChartBrush::Publish(TPublisher<TChartBrush>& P) {
  P.Property("Color", &TChartBrush::Color, &TChartBrush::SetColor).Default(clDefault).Type(TColorTypeInfo());
  // SetStyle has two overloads; the cast picks the one that takes the full 0 to 56 range.
  P.Property("Style", static_cast<TChartBrushStyle (TChartBrush::*)() const>(&TChartBrush::Style),
             static_cast<void (TChartBrush::*)(TChartBrushStyle)>(&TChartBrush::SetStyle))
      .Default(0)
      .Type(TChartBrushStyleTypeInfo());
  P.Property("Image", &TChartBrush::Image, &TChartBrush::SetImage).Stored(&TChartBrush::HasImage);
}

// --- Chart font -----------------------------------------------------------------------------

TPlotFont::TPlotFont(TNotifyEvent ChangeHandler) : FChangeHandler(ChangeHandler) {
  SetColor(clBlack);
  if (Charset() != DEFAULT_CHARSET) SetCharset(DEFAULT_CHARSET);
  SetName(PlotDefaultFontName);
  if (Size() != PlotDefaultFontSize) SetSize(PlotDefaultFontSize);
  // Attached last, so the defaults set above don't notify.
  SetOnChange(std::move(ChangeHandler));
}

TPlotFont::~TPlotFont() = default;

// Compares with the default as it is now: a font of size 8 counts as stored once
// PlotDefaultFontSize is set to 10.
bool TPlotFont::IsHeightStored() const { return Size() != PlotDefaultFontSize; }
bool TPlotFont::IsNameStored() const { return Name() != PlotDefaultFontName; }

void TPlotFont::Assign(TPersistent* Source) {
  if (auto* F = dynamic_cast<TPlotFont*>(Source)) {
    if (F == this) return;
    // Passes the source's raw pointers, so nothing gets created in the source, and a sub-object it
    // lacks is freed here too.
    SetGradient(F->FGradient.get());
    SetInterCharSize(F->FInterCharSize);
    SetOutLine(F->FOutLine.get());
    SetShadow(F->FShadow.get());
  }
  inherited::Assign(Source);
}

void TPlotFont::SetInterCharSize(Integer Value) {
  if (FInterCharSize == Value) return;
  FInterCharSize = Value;
  Changed();
}

// The new pen starts hidden, so reading this property doesn't make an outline appear.
TChartHiddenPen* TPlotFont::OutLine() {
  if (!FOutLine) FOutLine = std::make_unique<TChartHiddenPen>(FChangeHandler);
  return FOutLine.get();
}

void TPlotFont::SetOutLine(TChartHiddenPen* Value) {
  // Null frees the pen without a notification, and pointers handed out by OutLine become invalid.
  // SetShadow and SetGradient work the same way.
  if (!Value) FOutLine.reset();
  else OutLine()->Assign(Value);
}

TPlotShadow* TPlotFont::Shadow() {
  if (!FShadow) FShadow = std::make_unique<TPlotShadow>(FChangeHandler);
  return FShadow.get();
}

void TPlotFont::SetShadow(TPlotShadow* Value) {
  if (!Value) FShadow.reset();
  else Shadow()->Assign(Value);
}

TPlotFontGradient* TPlotFont::Gradient() {
  if (!FGradient) FGradient = std::make_unique<TPlotFontGradient>(FChangeHandler);
  return FGradient.get();
}

void TPlotFont::SetGradient(TPlotFontGradient* Value) {
  if (!Value) FGradient.reset();
  else Gradient()->Assign(Value);
}

void TPlotFont::Publish(TPublisher<TPlotFont>& P) {
  P.Property("Charset", &TPlotFont::Charset, &TPlotFont::SetCharset).Default(DEFAULT_CHARSET);
  P.Property("Color", &TPlotFont::Color, &TPlotFont::SetColor).Type(TColorTypeInfo()).Stored(&TPlotFont::IsColorStored);
  P.Property("Gradient", &TPlotFont::Gradient, &TPlotFont::SetGradient).Stored(&TPlotFont::IsGradientStored);
  P.Property("Height", &TPlotFont::Height, &TPlotFont::SetHeight).Stored(&TPlotFont::IsHeightStored);
  P.Property("InterCharSize", &TPlotFont::InterCharSize, &TPlotFont::SetInterCharSize).Default(0);
  P.Property("Name", &TPlotFont::Name, &TPlotFont::SetName).Stored(&TPlotFont::IsNameStored);
  P.Property("OutLine", &TPlotFont::OutLine, &TPlotFont::SetOutLine).Stored(&TPlotFont::IsOutLineStored);
  P.Property("Shadow", &TPlotFont::Shadow, &TPlotFont::SetShadow).Stored(&TPlotFont::IsShadowStored);
  P.Property("Style", &TPlotFont::Style, &TPlotFont::SetStyle).Stored(&TPlotFont::IsStyleStored);
}

// --- 3-D view settings ---------------------------------------------------------------------------

TView3DOptions::TView3DOptions(TControl* OwnerPanel) : FOwnerPanel(OwnerPanel) {}

void TView3DOptions::Repaint() {
  if (FOwnerPanel) FOwnerPanel->Invalidate();
}

// Writes the fields directly, so the scroll and zoom hooks stay silent too; the owner panel and
// the hooks themselves aren't copied. A new setting has to be added here by hand.
void TView3DOptions::TakeSettingsFrom(TPersistent* Source) {
  auto* S = dynamic_cast<TView3DOptions*>(Source);
  if (!S) return;
  FElevation = S->FElevation;
  FRotation = S->FRotation;
  FFontZoom = S->FFontZoom;
  FHorizOffset = S->FHorizOffset;
  FVertOffset = S->FVertOffset;
  FOrthoAngle = S->FOrthoAngle;
  FOrthogonal = S->FOrthogonal;
  FPerspective = S->FPerspective;
  FTilt = S->FTilt;
  FZoom = S->FZoom;
  FZoomText = S->FZoomText;
}

// A rounded view of the exact angle: 344.6 reads as 345. Writing this value back would lose the
// fraction.
Integer TView3DOptions::Elevation() const { return R(FElevation); }
Integer TView3DOptions::Rotation() const { return R(FRotation); }

void TView3DOptions::SetElevationDegrees(Double Value) {
  if (FElevation == Value) return;
  FElevation = Value;
  Repaint();
}

void TView3DOptions::SetRotationDegrees(Double Value) {
  if (FRotation == Value) return;
  FRotation = Value;
  Repaint();
}

void TView3DOptions::SetFontZoom(Integer Value) {
  if (plotcanvas::Store(FFontZoom, Value)) Repaint();
}

void TView3DOptions::SetPerspective(Integer Value) {
  if (plotcanvas::Store(FPerspective, Value)) Repaint();
}

void TView3DOptions::SetTilt(Integer Value) {
  if (plotcanvas::Store(FTilt, Value)) Repaint();
}

void TView3DOptions::SetOrthoAngle(Integer Value) {
  if (plotcanvas::Store(FOrthoAngle, Value)) Repaint();
}

void TView3DOptions::SetOrthogonal(bool Value) {
  if (plotcanvas::Store(FOrthogonal, Value)) Repaint();
}

void TView3DOptions::SetZoomText(bool Value) {
  if (plotcanvas::Store(FZoomText, Value)) Repaint();
}

void TView3DOptions::SetHorizOffset(Integer Value) {
  if (FHorizOffset == Value) return;
  FHorizOffset = Value;
  Repaint();
  // Runs after the new offset is stored, so the handler reads the new value; true stands for
  // horizontal, false for vertical.
  FOnScrolled(true);
}

void TView3DOptions::SetVertOffset(Integer Value) {
  if (FVertOffset == Value) return;
  FVertOffset = Value;
  Repaint();
  FOnScrolled(false);
}

void TView3DOptions::SetZoom(Integer Value) {
  if (FZoom == Value) return;
  // The hook sees the new value before it is stored.
  FOnChangedZoom(Value);
  FZoom = Value;
  Repaint();
}

Double TView3DOptions::OrthoDepthRatio() const {
  if (!FOrthogonal) return 1.0;
  Integer A = FOrthoAngle;
  // Mirrors steep angles so that the ratio stays positive: 120 becomes 60 and gives about 1.73,
  // while 45 and 135 both give 1.
  if (A > 90) A = 180 - A;
  if (A == 90) return 1.0;  // an infinite slope makes no depth
  return std::tan(A * 0.017453292519943295);
}

void TView3DOptions::Publish(TPublisher<TView3DOptions>& P) {
  // Publishes the Double accessors, since the Integer ones would round the angle.
  P.Property("Elevation", &TView3DOptions::ElevationDegrees, &TView3DOptions::SetElevationDegrees)
      .Stored(&TView3DOptions::IsElevationStored);
  // The defaults from here on repeat the initialisers in the class; keep both in step.
  P.Property("FontZoom", &TView3DOptions::FontZoom, &TView3DOptions::SetFontZoom).Default(100);
  P.Property("HorizOffset", &TView3DOptions::HorizOffset, &TView3DOptions::SetHorizOffset).Default(0);
  P.Property("OrthoAngle", &TView3DOptions::OrthoAngle, &TView3DOptions::SetOrthoAngle).Default(45);
  P.Property("Orthogonal", &TView3DOptions::Orthogonal, &TView3DOptions::SetOrthogonal).Default(true);
  P.Property("Perspective", &TView3DOptions::Perspective, &TView3DOptions::SetPerspective).Default(15);
  P.Property("Rotation", &TView3DOptions::RotationDegrees, &TView3DOptions::SetRotationDegrees)
      .Stored(&TView3DOptions::IsRotationStored);
  P.Property("Tilt", &TView3DOptions::Tilt, &TView3DOptions::SetTilt).Default(0);
  P.Property("VertOffset", &TView3DOptions::VertOffset, &TView3DOptions::SetVertOffset).Default(0);
  P.Property("Zoom", &TView3DOptions::Zoom, &TView3DOptions::SetZoom).Default(100);
  P.Property("ZoomText", &TView3DOptions::ZoomText, &TView3DOptions::SetZoomText).Default(true);
}

// --- TPlotCanvas: the base layer ----------------------------------------------------------------

TPlotCanvas::TPlotCanvas() = default;
TPlotCanvas::~TPlotCanvas() = default;

// The canvas isn't owned. Its pen, brush and font are cached here, so bind again when the canvas
// changes; null clears all four pointers.
void TPlotCanvas::BindCanvas(TCanvas* Canvas) {
  FCanvas = Canvas;
  if (!Canvas) {
    FPen = nullptr;
    FBrush = nullptr;
    FFont = nullptr;
    return;
  }
  FPen = Canvas->Pen();
  FBrush = Canvas->Brush();
  FFont = Canvas->Font();
  FPen->SetOwnerCriticalSection(nullptr);
  FBrush->SetOwnerCriticalSection(nullptr);
  FFont->SetOwnerCriticalSection(nullptr);
}

void TPlotCanvas::SyncObjects() {
  // Measuring nothing makes the canvas select its current objects.
  if (FCanvas) FCanvas->TextExtent(std::string());
}

// Needs a bound canvas, because the cached pen, brush and font are used without a test.
void TPlotCanvas::ResetDrawingState() {
  FPen->SetColor(clBlack);
  FPen->SetWidth(1);
  FPen->SetStyle(psSolid);
  FBrush->SetColor(clWhite);
  FBrush->SetStyle(bsSolid);
  FBrush->SetBitmap(nullptr);
  FFont->SetColor(clBlack);
  FFont->SetStyle({});
  FFont->SetCharset(DEFAULT_CHARSET);
  FFont->SetName(PlotDefaultFontName);
  FFont->SetSize(PlotDefaultFontSize);
  FBlendTransparency = 0;
  // Drops the chart font, so text measured from now on no longer includes that font's shadow.
  FChartFont = nullptr;
  // The objects are selected into the device first; back colour, back mode and text alignment are
  // applied after that.
  SyncObjects();
  ApplyBackColor(clWhite);
  ApplyBackMode(TRANSPARENT);
  ApplyTextAlign(0);
}

void TPlotCanvas::TextOutOrHtml(Integer X, Integer Y, bool Html, const std::string& Text) {
  if (Html && PlotHtmlTextOut) PlotHtmlTextOut(this, X, Y, Text);
  else TextAt(X, Y, Text);
}

void TPlotCanvas::PolylineOf(const std::vector<TPoint>& Points) {
  // The callee takes the index of the last point, not a count: four points pass 3. The test keeps
  // an empty list from passing -1.
  if (!Points.empty()) PolylinePoints(Points.data(), static_cast<Integer>(Points.size()) - 1);
}

void TPlotCanvas::PolygonOf(const std::vector<TPoint>& Points) {
  if (!Points.empty()) PolygonPoints(Points.data(), static_cast<Integer>(Points.size()) - 1);
}

void TPlotCanvas::DarkenFill(TColor Color, Integer Amount) {
  const TColor C = DarkerColor(Color, Amount);
  // With a brush that isn't solid, the darker colour goes to the device's back colour and the
  // brush keeps its own.
  if (FBrush->Style() != bsSolid) ApplyBackColor(C);
  else FBrush->SetColor(C);
}

// Draws Width nested frames, moving inwards by one pixel each time. The pen is left solid, one
// pixel wide and, after at least one frame, in the BottomRight colour.
void TPlotCanvas::BevelFrame(TRect& Rect, TColor TopLeft, TColor BottomRight, Integer Width) {
  FPen->SetWidth(1);
  FPen->SetStyle(psSolid);
  // Moves right and bottom onto the last pixels inside the rectangle; the increments after the
  // loop undo this. With Width 1, 0, 0, 10, 10 ends as 1, 1, 9, 9.
  --Rect.Right;
  --Rect.Bottom;
  for (Integer I = 0; I < Width; ++I) {
    FPen->SetColor(TopLeft);
    const TPoint A[3] = {{Rect.Left, Rect.Bottom}, {Rect.Left, Rect.Top}, {Rect.Right, Rect.Top}};
    PolylinePoints(A, 2);
    FPen->SetColor(BottomRight);
    // GDI lines leave out their end pixel, so going on to Left - 1 is what paints the bottom-left
    // corner.
    const TPoint B[3] = {{Rect.Right, Rect.Top}, {Rect.Right, Rect.Bottom}, {Rect.Left - 1, Rect.Bottom}};
    PolylinePoints(B, 2);
    ++Rect.Left;
    ++Rect.Top;
    --Rect.Right;
    --Rect.Bottom;
  }
  ++Rect.Right;
  ++Rect.Bottom;
}

namespace {
Integer ShadowSize(TPlotFont* F, bool Horizontal) {
  // Uses ShadowIfAny because Shadow would create a shadow just by measuring text.
  if (!F || !F->ShadowIfAny()) return 0;
  // Shadows to the left or top have negative sizes but need the same room.
  return std::abs(Horizontal ? F->ShadowIfAny()->HorizSize() : F->ShadowIfAny()->VertSize());
}
}  // namespace

Integer TPlotCanvas::TextWidthOf(const std::string& Text) {
  return WideTextWidthOf(Utf8ToWide(Text));
}

Integer TPlotCanvas::TextHeightOf(const std::string& Text) {
  return WideTextHeightOf(Utf8ToWide(Text));
}

Integer TPlotCanvas::WideTextWidthOf(const std::u16string& Text) {
  TSize S;
  if (!Text.empty()) {
    // The device call measures with whatever font is selected, so the current font has to be
    // selected first.
    SyncObjects();
    GetTextExtentPoint32W(DeviceContext(), Text, &S);
  }
  // A text 40 wide with a horizontal shadow of -3 measures 43. The shadow is added for empty text
  // as well.
  return S.cx + ShadowSize(FChartFont, true);
}

Integer TPlotCanvas::WideTextHeightOf(const std::u16string& Text) {
  TSize S;
  if (!Text.empty()) {
    SyncObjects();
    GetTextExtentPoint32W(DeviceContext(), Text, &S);
  }
  return S.cy + ShadowSize(FChartFont, false);
}

// Every clip remembers the device's clip in the unit's one saved region, so
// that RestoreClip can undo exactly one level.
namespace {
// Takes over Region and deletes it; callers must not use the handle afterwards.
void IntersectWithRegion(HDC Dc, HRGN Region) {
  // GetClipRgn needs an existing region to fill, so an empty one is made the first time.
  if (!SavedClipRegion) SavedClipRegion = CreateRectRgn(0, 0, 0, 0);
  // GetClipRgn returns 1 only if the device has a clip region; 0 means none and -1 an error.
  HadClipRegion = GetClipRgn(Dc, SavedClipRegion) == 1;
  ExtSelectClipRgn(Dc, Region, RGN_AND);
  DeleteObject(Region);
}

TRect ToDevice(HDC Dc, const TRect& R) {
  TPoint P[2] = {{R.Left, R.Top}, {R.Right, R.Bottom}};
  // Clip regions are in device units while drawing uses logical ones, so both corners are
  // converted.
  LPtoDP(Dc, P, 2);
  return {P[0].X, P[0].Y, P[1].X, P[1].Y};
}
}  // namespace

void plotcanvas::ClipWithRegion(HDC Dc, HRGN Region) { IntersectWithRegion(Dc, Region); }

void TPlotCanvas::ClipToRoundRect(const TRect& Rect, Integer Corner) {
  HDC Dc = DeviceContext();
  const TRect D = ToDevice(Dc, Rect);
  IntersectWithRegion(Dc, CreateRoundRectRgn(D.Left, D.Top, D.Right, D.Bottom, Corner, Corner));
}

void TPlotCanvas::ClipToEllipse(const TRect& Rect, bool Exclude) {
  HDC Dc = DeviceContext();
  if (Exclude) {
    // Cut the ellipse out of the current clip; the saved region stays.
    HRGN E = CreateEllipticRgn(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom);
    ExtSelectClipRgn(Dc, E, RGN_XOR);
    DeleteObject(E);
    return;
  }
  const TRect D = ToDevice(Dc, Rect);
  IntersectWithRegion(Dc, CreateEllipticRgn(D.Left, D.Top, D.Right, D.Bottom));
}

void TPlotCanvas::ClipToPolygon(TPoint* Points, Integer Count) {
  if (!Points || Count <= 0) return;
  HDC Dc = DeviceContext();
  LPtoDP(Dc, Points, Count);
  // ALTERNATE is the even-odd rule: where the outline crosses itself, areas enclosed twice stay
  // outside the clip.
  IntersectWithRegion(Dc, CreatePolygonRgn(Points, Count, ALTERNATE));
}

// Goes back to the clip before the latest one. After clips A and B, the first call brings back A;
// a second call finds the flag cleared and removes clipping altogether.
void TPlotCanvas::RestoreClip() {
  HDC Dc = DeviceContext();
  if (HadClipRegion && SavedClipRegion) SelectClipRgn(Dc, SavedClipRegion);
  else SelectClipRgn(Dc, nullptr);
  HadClipRegion = false;
}

// --- TCanvas3D base operations -----------------------------------------------------------------

void TCanvas3D::AdoptCanvasSettings(TCanvas3D* Other) {
  if (Other) ApplyMonochrome(Other->IsMonochrome());
}

void TCanvas3D::BeginFlatSection() {
  // Flat sections nest, and only the outermost one switches depth: two begins and two ends make
  // one SuspendDepth and, at the second end, one RestoreDepth.
  if (FFlatDepth == 0) SuspendDepth();
  ++FFlatDepth;
}

void TCanvas3D::EndFlatSection() {
  if (FFlatDepth <= 0) return;  // an unmatched end must not unbalance the counter
  --FFlatDepth;
  if (FFlatDepth == 0) RestoreDepth();
}

// Projects just two opposite corners. In a rotated view the result is not the outline and its
// sides may be swapped; use ProjectedRectBounds for the area covered.
TRect TCanvas3D::ProjectRect(const TRect& R, Integer Z) {
  const TPoint A = ProjectToPoint(R.Left, R.Top, Z);
  const TPoint B = ProjectToPoint(R.Right, R.Bottom, Z);
  return {A.X, A.Y, B.X, B.Y};
}

TFourPoints TCanvas3D::ProjectRectCorners(const TRect& R, Integer Z) {
  // The corners run around the edge from the top left, by the top right, so they can be drawn
  // directly as a polygon or quad.
  return {ProjectToPoint(R.Left, R.Top, Z), ProjectToPoint(R.Right, R.Top, Z), ProjectToPoint(R.Right, R.Bottom, Z),
          ProjectToPoint(R.Left, R.Bottom, Z)};
}

TRect TCanvas3D::ProjectedRectBounds(const TRect& R, Integer Z) {
  const TFourPoints P = ProjectRectCorners(R, Z);
  // Encloses all four projected corners, with right and bottom one pixel past the outermost ones.
  return PolygonBounds(P.data(), 4);
}
