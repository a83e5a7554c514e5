#pragma once
// The chart canvas: the drawing interface every chart element uses (2-D
// operations, the 3-D projection and the 3-D primitives), its one
// implementation over the device-context API with off-screen buffering, the
// appearance objects of charts (pens, brushes, fonts, gradients, shadows),
// transparency blending, and the small drawing services the chart library
// shares (point and rectangle functions, colour functions, resampling). The
// chart buttons and the colour dialog are in PlotCanvasControls.h.
//
// Chart coordinates are integer pixels, y down, depth z away from the viewer;
// view angles are degrees, arc and pie angles radians.
#include "platform/classes/Classes.h"
#include "platform/graphics/GdiTypes.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Picture.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class TControl;
class TPlotCanvas;
class TCanvas3D;
class TPlotCanvas3D;
class TPlotFont;
class TPlotBlend;
class TPlotShadow;
class TCustomPlotGradient;

SURVEY_ENUM(TPenEndStyle, esRound, esSquare, esFlat);
SURVEY_ENUM(TGradientDirection, gdTopBottom, gdBottomTop, gdLeftRight, gdRightLeft, gdFromCenter,
            gdFromTopLeft, gdFromBottomLeft, gdRadial, gdDiagonalUp, gdDiagonalDown);

// Percent of the background that shows through, 0..100.
using TPlotTransparency = Integer;
// A chart brush style: 0..7 the platform styles, 8..56 the 49 pattern bitmaps.
using TChartBrushStyle = Integer;
const TTypeInfo* TChartBrushStyleTypeInfo();

struct TPoint3D {
  Integer X = 0, Y = 0, Z = 0;
};
using TFourPoints = std::array<TPoint, 4>;
using TTrianglePoints = std::array<TPoint, 3>;
using TTrianglePoints3D = std::array<TPoint3D, 3>;

// The background colour that marks "mask the pattern onto the background";
// never drawn as a colour.
constexpr TColor PlotMaskBackColor = 0xC0C0C1;

// --- Appearance objects -----------------------------------------------------------

// A pen of a chart element: the platform pen plus visibility, small dots and
// the end style of wide lines. OnChange is the owner's change handler.
class TChartPen : public TPen {
  SURVEY_CLASS(TChartPen, TPen)
public:
  explicit TChartPen(TNotifyEvent ChangeHandler = nullptr);
  void Assign(TPersistent* Source) override;
  // Copies the chart pen's own settings too (not the per-instance defaults).
  void TakeSettingsFrom(TPersistent* Source) { Assign(Source); }

  TPenEndStyle EndStyle() const { return FEndStyle; }
  void SetEndStyle(TPenEndStyle Value);
  bool SmallDots() const { return FSmallDots; }
  void SetSmallDots(bool Value);
  Integer SmallSpace() const { return FSmallSpace; }
  void SetSmallSpace(Integer Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  void HidePen() { SetVisible(false); }
  void ShowPen() { SetVisible(true); }

  // Per-instance defaults: Visible and EndStyle are stored only when they differ.
  bool DefaultVisible() const { return FDefaultVisible; }
  void SetDefaultVisible(bool Value) { FDefaultVisible = Value; }
  TPenEndStyle DefaultEndStyle() const { return FDefaultEndStyle; }
  void SetDefaultEndStyle(TPenEndStyle Value) { FDefaultEndStyle = Value; }
  bool IsVisibleStored() const { return FVisible != FDefaultVisible; }
  bool IsEndStyleStored() const { return FEndStyle != FDefaultEndStyle; }
  static void Publish(TPublisher<TChartPen>& P);

protected:
  // Stored defaults of the platform properties differ per descendant.
  TColor FDefaultColor = clBlack;
  TPenStyle FDefaultStyle = psSolid;

public:
  bool IsColorStored() const { return Color() != FDefaultColor; }
  bool IsStyleStored() const { return Style() != FDefaultStyle; }

private:
  TPenEndStyle FEndStyle = esRound;
  TPenEndStyle FDefaultEndStyle = esRound;
  bool FSmallDots = false;
  Integer FSmallSpace = 0;
  bool FVisible = true;
  bool FDefaultVisible = true;
};

class TChartHiddenPen : public TChartPen {
  SURVEY_CLASS(TChartHiddenPen, TChartPen)
public:
  explicit TChartHiddenPen(TNotifyEvent ChangeHandler = nullptr);
};

class TDottedGrayPen : public TChartPen {
  SURVEY_CLASS(TDottedGrayPen, TChartPen)
public:
  explicit TDottedGrayPen(TNotifyEvent ChangeHandler = nullptr);
};

class TDarkGrayPen : public TChartPen {
  SURVEY_CLASS(TDarkGrayPen, TChartPen)
public:
  explicit TDarkGrayPen(TNotifyEvent ChangeHandler = nullptr);
};

class TWhitePen : public TChartPen {
  SURVEY_CLASS(TWhitePen, TChartPen)
public:
  explicit TWhitePen(TNotifyEvent ChangeHandler = nullptr);
};

// A brush of a chart element: colour clDefault until set, an optional
// picture pattern (created on first read), and the 49 pattern styles 8..56
// beside the platform's eight.
class TChartBrush : public TBrush {
  SURVEY_CLASS(TChartBrush, TBrush)
public:
  explicit TChartBrush(TNotifyEvent ChangeHandler = nullptr);
  ~TChartBrush() override;
  void Assign(TPersistent* Source) override;
  void TakeSettingsFrom(TPersistent* Source) { Assign(Source); }

  // 0..56; the platform brush takes styles 0..7 as they are and is cleared
  // for the pattern styles (the canvas selects the pattern).
  TChartBrushStyle Style() const { return FChartStyle; }
  void SetStyle(TChartBrushStyle Value);
  void SetStyle(TBrushStyle Value) { SetStyle(static_cast<TChartBrushStyle>(Value)); }

  TPicture* Image();
  // A copy of Value; null frees the picture. Notifies in both cases.
  void SetImage(TPicture* Value);
  bool HasImage() const { return FImage != nullptr; }
  TPicture* ImageIfAny() const { return FImage.get(); }
  static void Publish(TPublisher<TChartBrush>& P);

private:
  void ImageChanged(TObject* Sender);
  std::unique_ptr<TPicture> FImage;
  TChartBrushStyle FChartStyle = 0;
};

// A font of a chart element with character spacing, an outline pen, a
// shadow and a gradient (the last three created on first read).
class TPlotFontGradient;
class TPlotFont : public TFont {
  SURVEY_CLASS(TPlotFont, TFont)
public:
  explicit TPlotFont(TNotifyEvent ChangeHandler = nullptr);
  ~TPlotFont() override;
  void Assign(TPersistent* Source) override;
  void TakeSettingsFrom(TPersistent* Source) { Assign(Source); }

  Integer InterCharSize() const { return FInterCharSize; }
  void SetInterCharSize(Integer Value);
  TChartHiddenPen* OutLine();
  void SetOutLine(TChartHiddenPen* Value);
  TPlotShadow* Shadow();
  void SetShadow(TPlotShadow* Value);
  TPlotFontGradient* Gradient();
  void SetGradient(TPlotFontGradient* Value);
  // The sub-objects without creating them (null when never read).
  TChartHiddenPen* OutLineIfAny() const { return FOutLine.get(); }
  TPlotShadow* ShadowIfAny() const { return FShadow.get(); }
  TPlotFontGradient* GradientIfAny() const { return FGradient.get(); }

  TColor DefaultColor() const { return FDefaultColor; }
  void SetDefaultColor(TColor Value) { FDefaultColor = Value; }
  TFontStyles DefaultStyle() const { return FDefaultStyle; }
  void SetDefaultStyle(TFontStyles Value) { FDefaultStyle = Value; }
  // The canvas that applied this font last.
  TPlotCanvas* LastCanvas() const { return FLastCanvas; }
  void SetLastCanvas(TPlotCanvas* Value) { FLastCanvas = Value; }

  bool IsColorStored() const { return Color() != FDefaultColor; }
  bool IsHeightStored() const;
  bool IsNameStored() const;
  bool IsStyleStored() const { return Style() != FDefaultStyle; }
  // Sub-objects are stored only once they exist (reading them creates them).
  bool IsGradientStored() const { return FGradient != nullptr; }
  bool IsOutLineStored() const { return FOutLine != nullptr; }
  bool IsShadowStored() const { return FShadow != nullptr; }
  static void Publish(TPublisher<TPlotFont>& P);

private:
  TNotifyEvent FChangeHandler;
  Integer FInterCharSize = 0;
  std::unique_ptr<TChartHiddenPen> FOutLine;
  std::unique_ptr<TPlotShadow> FShadow;
  std::unique_ptr<TPlotFontGradient> FGradient;
  TColor FDefaultColor = clBlack;
  TFontStyles FDefaultStyle;
  TPlotCanvas* FLastCanvas = nullptr;
};

// Colour gradient settings and how a gradient fills a rectangle, a quad or
// a clip path.
class TCustomPlotGradient : public TPersistent {
  SURVEY_CLASS(TCustomPlotGradient, TPersistent)
public:
  explicit TCustomPlotGradient(TNotifyEvent ChangeHandler = nullptr);
  void Assign(TPersistent* Source) override;
  void TakeSettingsFrom(TPersistent* Source) { Assign(Source); }

  Integer Balance() const { return FBalance; }
  void SetBalance(Integer Value);
  TGradientDirection Direction() const { return FDirection; }
  void SetDirection(TGradientDirection Value);
  TColor EndColor() const { return FEndColor; }
  void SetEndColor(TColor Value);
  // clNone while no middle colour is in use.
  TColor MidColor() const { return FHasMidColor ? FMidColor : clNone; }
  void SetMidColor(TColor Value);
  void EnableMidColor();
  bool HasMidColor() const { return FHasMidColor; }
  Integer RadialX() const { return FRadialX; }
  void SetRadialX(Integer Value);
  Integer RadialY() const { return FRadialY; }
  void SetRadialY(Integer Value);
  TColor StartColor() const { return FStartColor; }
  void SetStartColor(TColor Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

  void FillGradientRect(TPlotCanvas* Canvas, const TRect& Rect, Integer Corner = 0);
  void FillRadial(TPlotCanvas* Canvas, const TRect& Rect);
  // Converts Points to device units in place (the clip does).
  void FillQuad(TPlotCanvas* Canvas, TFourPoints& Points);

protected:
  void Changed();
  TNotifyEvent FOnChange;

private:
  Integer FBalance = 50;
  TGradientDirection FDirection = gdTopBottom;
  TColor FEndColor = clYellow;
  TColor FMidColor = clNone;
  bool FHasMidColor = false;
  Integer FRadialX = 0, FRadialY = 0;
  TColor FStartColor = clWhite;
  bool FVisible = false;
};

class TPlotGradient : public TCustomPlotGradient {
  SURVEY_CLASS(TPlotGradient, TCustomPlotGradient)
public:
  explicit TPlotGradient(TNotifyEvent ChangeHandler = nullptr) : TCustomPlotGradient(std::move(ChangeHandler)) {}
  void FillQuadAtDepth(TCanvas3D* Canvas, const TFourPoints& Points, Integer Z);
  static void Publish(TPublisher<TPlotGradient>& P);
};

class TPlotFontGradient : public TPlotGradient {
  SURVEY_CLASS(TPlotFontGradient, TPlotGradient)
public:
  explicit TPlotFontGradient(TNotifyEvent ChangeHandler = nullptr) : TPlotGradient(std::move(ChangeHandler)) {}
  void Assign(TPersistent* Source) override;
  bool Outline() const { return FOutline; }
  void SetOutline(bool Value);
  static void Publish(TPublisher<TPlotFontGradient>& P);

private:
  bool FOutline = false;
};

// A cast shadow: solid or fading, optionally transparent.
class TPlotShadow : public TPersistent {
  SURVEY_CLASS(TPlotShadow, TPersistent)
public:
  explicit TPlotShadow(TNotifyEvent ChangeHandler = nullptr);
  ~TPlotShadow() override;
  void Assign(TPersistent* Source) override;
  void TakeSettingsFrom(TPersistent* Source) { Assign(Source); }

  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  Integer HorizSize() const { return FHorizSize; }
  void SetHorizSize(Integer Value);
  Integer VertSize() const { return FVertSize; }
  void SetVertSize(Integer Value);
  bool Smooth() const { return FSmooth; }
  void SetSmooth(bool Value);
  TPlotTransparency Transparency() const { return FTransparency; }
  void SetTransparency(TPlotTransparency Value);
  Integer LargerSize() const { return FHorizSize > FVertSize ? FHorizSize : FVertSize; }
  void SetBothSizes(Integer Value) { SetHorizSize(Value); SetVertSize(Value); }
  TColor DefaultColor() const { return FDefaultColor; }
  void SetDefaultColor(TColor Value) { FDefaultColor = Value; }
  Integer DefaultSize() const { return FDefaultSize; }
  void SetDefaultSize(Integer Value) { FDefaultSize = Value; }
  bool IsColorStored() const { return FColor != FDefaultColor; }
  bool IsHorizSizeStored() const { return FHorizSize != FDefaultSize; }
  bool IsVertSizeStored() const { return FVertSize != FDefaultSize; }
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

  void DrawForRect(TCanvas3D* Canvas, const TRect& Rect) { DrawForRectAtDepth(Canvas, Rect, 0); }
  void DrawForRectAtDepth(TCanvas3D* Canvas, const TRect& Rect, Integer Z);
  void DrawForEllipse(TCanvas3D* Canvas, const TRect& Rect, Integer Z);
  static void Publish(TPublisher<TPlotShadow>& P);

private:
  void Changed();
  bool Prepare(TCanvas3D* Canvas, const TRect& Rect, Integer Z);
  void Finish(TCanvas3D* Canvas);
  TNotifyEvent FOnChange;
  TColor FColor = clSilver;
  TColor FDefaultColor = clSilver;
  Integer FHorizSize = 0, FVertSize = 0, FDefaultSize = 0;
  bool FSmooth = true;
  TPlotTransparency FTransparency = 0;
  std::unique_ptr<TPlotBlend> FBlend;
};

// A transparent drawing in progress: the background under the rectangle,
// saved when the blend starts and mixed back when it finishes.
class TPlotBlend : public TObject {
  SURVEY_CLASS(TPlotBlend, TObject)
public:
  TPlotBlend(TPlotCanvas* Canvas, const TRect& Rect);
  ~TPlotBlend() override;
  void SetBlendRect(const TRect& Rect);
  void ApplyBlend(Integer Transparency);
  const TRect& BlendRect() const { return FRect; }
  bool Valid() const { return FValid; }
  // Recorded into a metafile: lays Graphic into the layer at Rect with the
  // alpha of its pixels kept, so that a picture of soft edges blends as on
  // the screen. False (nothing drawn) where the blend keeps no layer.
  bool LayGraphic(const TRect& Rect, TGraphic* Graphic);

private:
  TPlotCanvas* FCanvas;
  TRect FRect;
  bool FValid = false;
  // Drawn for paper: the background kept in the page's own pixels.
  bool FOnDevice = false;
  TRect FDeviceRect{0, 0, 0, 0};
  std::unique_ptr<TBitmap> FBackground;
  // Recorded into a metafile: the drawing goes into a layer, which the
  // metafile then gets as a blend; FLayerTarget is the metafile's canvas
  // while the layer is bound.
  std::unique_ptr<TBitmap> FLayer;
  TCanvas* FLayerTarget = nullptr;
  void StartLayer(HDC Dc);
  void EndLayer();
};

// Mixes Source into Destination at Position so that Opacity percent of the
// destination's own drawing shows (100: the destination unchanged).
void BlendBitmaps(TBitmap* Source, TBitmap* Destination, TPoint Position, Integer Opacity);

// --- 3-D view settings --------------------------------------------------------------

using TView3DScrolledEvent = TEvent<void(bool Horizontal)>;
using TView3DZoomEvent = TEvent<void(Integer NewZoom)>;

class TView3DOptions : public TPersistent {
  SURVEY_CLASS(TView3DOptions, TPersistent)
public:
  explicit TView3DOptions(TControl* OwnerPanel = nullptr);
  void Assign(TPersistent* Source) override { TakeSettingsFrom(Source); }
  // Copies all eleven settings without repainting; other sources are ignored.
  void TakeSettingsFrom(TPersistent* Source);

  Integer Elevation() const;
  void SetElevation(Integer Value) { SetElevationDegrees(Value); }
  Double ElevationDegrees() const { return FElevation; }
  // Elevation and Rotation are stored only away from their default, 345.
  bool IsElevationStored() const { return FElevation != 345; }
  bool IsRotationStored() const { return FRotation != 345; }
  void SetElevationDegrees(Double Value);
  Integer Rotation() const;
  void SetRotation(Integer Value) { SetRotationDegrees(Value); }
  Double RotationDegrees() const { return FRotation; }
  void SetRotationDegrees(Double Value);
  Integer FontZoom() const { return FFontZoom; }
  void SetFontZoom(Integer Value);
  Integer HorizOffset() const { return FHorizOffset; }
  void SetHorizOffset(Integer Value);
  Integer VertOffset() const { return FVertOffset; }
  void SetVertOffset(Integer Value);
  Integer OrthoAngle() const { return FOrthoAngle; }
  void SetOrthoAngle(Integer Value);
  bool Orthogonal() const { return FOrthogonal; }
  void SetOrthogonal(bool Value);
  Integer Perspective() const { return FPerspective; }
  void SetPerspective(Integer Value);
  Integer Tilt() const { return FTilt; }
  void SetTilt(Integer Value);
  Integer Zoom() const { return FZoom; }
  void SetZoom(Integer Value);
  bool ZoomText() const { return FZoomText; }
  void SetZoomText(bool Value);
  // tan(OrthoAngle) in orthogonal mode (angles above 90 mirrored), else 1.
  Double OrthoDepthRatio() const;

  TControl* OwnerPanel() const { return FOwnerPanel; }
  const TView3DScrolledEvent& OnScrolled() const { return FOnScrolled; }
  void SetOnScrolled(TView3DScrolledEvent Value) { FOnScrolled = std::move(Value); }
  const TView3DZoomEvent& OnChangedZoom() const { return FOnChangedZoom; }
  void SetOnChangedZoom(TView3DZoomEvent Value) { FOnChangedZoom = std::move(Value); }
  // Repaints the owning panel.
  void Repaint();
  static void Publish(TPublisher<TView3DOptions>& P);

private:
  TControl* FOwnerPanel;
  Double FElevation = 345, FRotation = 345;
  Integer FFontZoom = 100, FHorizOffset = 0, FVertOffset = 0, FOrthoAngle = 45;
  bool FOrthogonal = true;
  Integer FPerspective = 15, FTilt = 0, FZoom = 100;
  bool FZoomText = true;
  TView3DScrolledEvent FOnScrolled;
  TView3DZoomEvent FOnChangedZoom;
};

// --- The canvas interface -------------------------------------------------------------

// The HTML-subset painter installs itself here; without it TextOutOrHtml
// writes plain text.
using THtmlTextOutProc = void (*)(TPlotCanvas* Canvas, Integer X, Integer Y, const std::string& Text);
extern THtmlTextOutProc PlotHtmlTextOut;

class TPlotCanvas : public TObject {
  SURVEY_CLASS(TPlotCanvas, TObject)
public:
  TPlotCanvas();
  ~TPlotCanvas() override;

  virtual TColor QueryBackColor() = 0;
  virtual Integer QueryBackMode() = 0;
  virtual HDC DeviceContext() = 0;
  virtual bool IsMonochrome() = 0;
  virtual TColor PixelAt(Integer X, Integer Y) = 0;
  virtual bool HandlesFullRotation() = 0;
  virtual Cardinal QueryTextAlign() = 0;
  virtual bool IsBuffered() = 0;
  virtual void ApplyBackColor(TColor Color) = 0;
  virtual void ApplyBackMode(Integer Mode) = 0;
  virtual void ApplyMonochrome(bool Value) = 0;
  virtual void PutPixel(Integer X, Integer Y, TColor Color) = 0;
  virtual void ApplyTextAlign(Cardinal Flags) = 0;
  virtual void ApplyBuffered(bool Value) = 0;
  virtual void SelectChartPen(TPen* Pen, TColor Color);
  virtual TPlotBlend* StartBlend(const TRect& Rect, Integer Transparency);
  virtual void FinishBlend(TPlotBlend* Blend);
  virtual void ArcOutline(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3,
                          Integer X4, Integer Y4) = 0;
  virtual void DonutSlice2D(Integer XC, Integer YC, Integer XRadius, Integer YRadius, Double StartAngle,
                            Double EndAngle, Double HolePercent) = 0;
  virtual void PlaceGraphic(Integer X, Integer Y, TGraphic* Graphic) = 0;
  virtual void EllipseIn(Integer Left, Integer Top, Integer Right, Integer Bottom) = 0;
  virtual void FillRectArea(const TRect& Rect) = 0;
  // Shrinks Rect by Width on every side (the inside is what is left to fill).
  virtual void BevelFrame(TRect& Rect, TColor TopLeft, TColor BottomRight, Integer Width);
  virtual void LineToPoint(Integer X, Integer Y) = 0;
  virtual void MoveToPoint(Integer X, Integer Y) = 0;
  virtual void PieSlice2D(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3,
                          Integer X4, Integer Y4) = 0;
  virtual void RectangleAt(Integer Left, Integer Top, Integer Right, Integer Bottom) = 0;
  virtual void RoundRectAt(Integer Left, Integer Top, Integer Right, Integer Bottom, Integer CornerWidth,
                           Integer CornerHeight) = 0;
  virtual void StretchGraphic(const TRect& Rect, TGraphic* Graphic) = 0;
  virtual void TextAt(Integer X, Integer Y, const std::string& Text) = 0;
  virtual Integer TextWidthOf(const std::string& Text);
  virtual Integer TextHeightOf(const std::string& Text);
  virtual Integer WideTextWidthOf(const std::u16string& Text);
  virtual Integer WideTextHeightOf(const std::u16string& Text);
  virtual void ClipToRect(const TRect& Rect) = 0;
  virtual void ClipToRoundRect(const TRect& Rect, Integer Corner);
  virtual void ClipToEllipse(const TRect& Rect, bool Exclude);
  // Converts Points to device units in place.
  virtual void ClipToPolygon(TPoint* Points, Integer Count);
  virtual void HorizontalLine(Integer X0, Integer X1, Integer Y) = 0;
  virtual void VerticalLine(Integer X, Integer Y0, Integer Y1) = 0;
  virtual void EraseRect(const TRect& Rect) = 0;
  virtual void GradientFillRect(const TRect& Rect, TColor StartColor, TColor EndColor,
                                TGradientDirection Direction, Integer Balance) = 0;
  virtual void ForceRedraw() = 0;
  virtual void SegmentLine(Integer X0, Integer Y0, Integer X1, Integer Y1) = 0;
  virtual void PolylinePoints(const TPoint* Points, Integer LastIndex) = 0;
  virtual void PolygonPoints(const TPoint* Points, Integer LastIndex) = 0;
  virtual void RotatedTextAt(Integer X, Integer Y, const std::string& Text, Double Angle) = 0;
  virtual void RestoreClip();

  // Binding and state.
  void BindCanvas(TCanvas* Canvas);
  TCanvas* Canvas() const { return FCanvas; }
  TPen* Pen() const { return FPen; }
  TBrush* Brush() const { return FBrush; }
  TFont* Font() const { return FFont; }
  TPlotFont* ChartFont() const { return FChartFont; }
  void SetChartFont(TPlotFont* Value) { FChartFont = Value; }
  Integer BlendTransparency() const { return FBlendTransparency; }
  // Set while the panel draws to a device other than the screen: no blending.
  bool Metafiling() const { return FMetafiling; }
  void SetMetafiling(bool Value) { FMetafiling = Value; }
  const TRect& FrameBounds() const { return FFrameBounds; }
  Double FontZoom() const { return FFontZoom; }
  void SetFontZoom(Double Value) { FFontZoom = Value; }

  void ResetDrawingState();
  void ApplyPen(TPen* Pen) { SelectChartPen(Pen, Pen->Color()); }
  void ApplyBrush(TBrush* Brush, TColor BackColor);
  void ApplyBrushColor(TBrush* Brush, TColor Color, TColor BackColor);
  void ApplyFont(TFont* Font);
  void DarkenFill(TColor Color, Integer Amount);
  Integer FontHeight() { return TextHeightOf("W"); }
  void RectangleOfRect(const TRect& R) { RectangleAt(R.Left, R.Top, R.Right, R.Bottom); }
  void EllipseOfRect(const TRect& R) { EllipseIn(R.Left, R.Top, R.Right, R.Bottom); }
  void RoundRectOfRect(const TRect& R, Integer CornerWidth, Integer CornerHeight) {
    RoundRectAt(R.Left, R.Top, R.Right, R.Bottom, CornerWidth, CornerHeight);
  }
  void LineOfPoints(TPoint P0, TPoint P1) { SegmentLine(P0.X, P0.Y, P1.X, P1.Y); }
  void TextOutOrHtml(Integer X, Integer Y, bool Html, const std::string& Text);
  void PolylineOf(const std::vector<TPoint>& Points);
  void PolygonOf(const std::vector<TPoint>& Points);

  // Makes the bound canvas select its pen, brush and font into the device
  // now, so that device calls made directly see them.
  void SyncObjects();

protected:
  friend class TPlotBlend;
  TCanvas* FCanvas = nullptr;
  TPen* FPen = nullptr;
  TBrush* FBrush = nullptr;
  TFont* FFont = nullptr;
  TPlotFont* FChartFont = nullptr;
  Integer FBlendTransparency = 0;
  bool FMetafiling = false;
  TRect FFrameBounds;
  Double FFontZoom = 100;
};

class TCanvas3D : public TPlotCanvas {
  SURVEY_CLASS(TCanvas3D, TPlotCanvas)
public:
  TCanvas3D() = default;

  virtual TColor PixelAt3D(Integer X, Integer Y, Integer Z) = 0;
  virtual bool Handles3DText() = 0;
  virtual void PutPixel3D(Integer X, Integer Y, TColor Color, Integer Z) = 0;
  virtual void ProjectInPlace(Integer& X, Integer& Y, Integer Z) = 0;
  virtual TPoint ProjectToPoint(Integer X, Integer Y, Integer Z) = 0;
  virtual TRect BeginFrame(TCanvas* Canvas, TView3DOptions* Options, const TRect& Rect, bool Is3D,
                           TColor BackColor) = 0;
  virtual void AdoptCanvasSettings(TCanvas3D* Other);
  virtual void CenterProjection(Integer Depth, const TRect& Rect) = 0;
  virtual void PresentBuffer(TCanvas* Destination, TCanvas* BindAfter, TPoint Origin) = 0;
  virtual bool RepaintFromBuffer() = 0;
  virtual void Arrow3D(bool Filled, TPoint From, TPoint To, Integer HeadWidth, Integer HeadLength, Integer Z,
                       Double ShaftPercent) = 0;
  virtual void ClipToBox3D(const TRect& Rect, Integer Z0, Integer Z1) = 0;
  virtual void ConeShape(bool Vertical, Integer Left, Integer Top, Integer Right, Integer Bottom, Integer Z0,
                         Integer Z1, bool DarkSides, Integer TopPercent) = 0;
  virtual void BoxShape(Integer Left, Integer Right, Integer Top, Integer Bottom, Integer Z0, Integer Z1,
                        bool DarkSides) = 0;
  virtual void CylinderShape(bool Vertical, Integer Left, Integer Top, Integer Right, Integer Bottom,
                             Integer Z0, Integer Z1, bool DarkSides) = 0;
  virtual void SuspendDepth() {}
  virtual void EllipseAtDepth(Integer Left, Integer Top, Integer Right, Integer Bottom, Integer Z) = 0;
  virtual void RestoreDepth() {}
  virtual void HorizontalLine3D(Integer X0, Integer X1, Integer Y, Integer Z) = 0;
  virtual void VerticalLine3D(Integer X, Integer Y0, Integer Y1, Integer Z) = 0;
  virtual void DepthLine3D(Integer X, Integer Y, Integer Z0, Integer Z1) = 0;
  virtual void BeginFlatSection();
  virtual void EndFlatSection();
  virtual void Line3D(Integer X0, Integer Y0, Integer X1, Integer Y1, Integer Z) = 0;
  virtual void MoveTo3D(Integer X, Integer Y, Integer Z) = 0;
  virtual void LineTo3D(Integer X, Integer Y, Integer Z) = 0;
  virtual void PieSlice3D(Integer XC, Integer YC, Integer XRadius, Integer YRadius, Integer Z0, Integer Z1,
                          Double StartAngle, Double EndAngle, bool DarkSides, bool DrawSides,
                          Integer DonutPercent, TCustomPlotGradient* Gradient) = 0;
  virtual void PlaneAlongDepth(TPoint P0, TPoint P1, Integer Z0, Integer Z1) = 0;
  virtual void PlaneOfFourPoints(TPoint P0, TPoint P1, TPoint P2, TPoint P3, Integer Z) = 0;
  virtual void QuadBetweenDepths(const TFourPoints& Points, Integer Z0, Integer Z1) = 0;
  virtual void PolygonAtDepth(const TPoint* Points, Integer LastIndex, Integer Z) = 0;
  virtual void PolylineAtDepth(const TPoint* Points, Integer LastIndex, Integer Z) = 0;
  virtual void PyramidShape(bool Vertical, Integer Left, Integer Top, Integer Right, Integer Bottom,
                            Integer Z0, Integer Z1, bool DarkSides) = 0;
  virtual void TruncatedPyramid(const TRect& Rect, Integer Z0, Integer Z1, Integer TruncX, Integer TruncZ) = 0;
  virtual void RectangleAtDepth(const TRect& Rect, Integer Z) = 0;
  virtual void HorizontalPlane3D(Integer X0, Integer Y, Integer X1, Integer Z0, Integer Z1) = 0;
  virtual void SidePlane3D(Integer X, Integer Y0, Integer Y1, Integer Z0, Integer Z1) = 0;
  virtual void RotatedTextAt3D(Integer X, Integer Y, Integer Z, const std::string& Text, Double Angle) = 0;
  virtual void SphereShape(Integer X, Integer Y, Integer Z, Double Radius) = 0;
  virtual void NoOpPrimitive(Integer, Integer, Integer, Integer) = 0;
  virtual void TextAt3D(Integer X, Integer Y, Integer Z, const std::string& Text) = 0;
  virtual void Triangle3D(const TTrianglePoints3D& Points, TColor Color) = 0;
  virtual void TriangleAtDepth(TPoint P0, TPoint P1, TPoint P2, Integer Z) = 0;

  TPoint ProjectPoint(TPoint P, Integer Z) { return ProjectToPoint(P.X, P.Y, Z); }
  TRect ProjectRect(const TRect& R, Integer Z);
  TFourPoints ProjectRectCorners(const TRect& R, Integer Z);
  TRect ProjectedRectBounds(const TRect& R, Integer Z);
  void CubeOfRect(const TRect& R, Integer Z0, Integer Z1, bool DarkSides) {
    BoxShape(R.Left, R.Right, R.Top, R.Bottom, Z0, Z1, DarkSides);
  }
  void LineOfPointsAtDepth(TPoint P0, TPoint P1, Integer Z) { Line3D(P0.X, P0.Y, P1.X, P1.Y, Z); }
  void QuadAtDepth(const TFourPoints& P, Integer Z) { PlaneOfFourPoints(P[0], P[1], P[2], P[3], Z); }
  void RectangleXYAtDepth(Integer Left, Integer Top, Integer Right, Integer Bottom, Integer Z) {
    RectangleAtDepth({Left, Top, Right, Bottom}, Z);
  }
  void DrawImageProjected(const TRect& Rect, TGraphic* Graphic, Integer Z);
  void ArrowHalfShaft(bool Filled, TPoint From, TPoint To, Integer HeadWidth, Integer HeadLength, Integer Z) {
    Arrow3D(Filled, From, To, HeadWidth, HeadLength, Z, 50);
  }

  TView3DOptions* View3DOptions() const { return FView3DOptions; }
  Integer FlatDepth() const { return FFlatDepth; }
  bool OrthogonalActive() const { return FOrthogonalActive; }
  Integer XCenter() const { return FXCenter; }
  Integer YCenter() const { return FYCenter; }
  Integer ZCenter() const { return FZCenter; }
  // Added to the projection centre by CenterProjection.
  Double RotationCenterX = 0, RotationCenterY = 0, RotationCenterZ = 0;

protected:
  TView3DOptions* FView3DOptions = nullptr;
  Integer FFlatDepth = 0;
  bool FOrthogonalActive = false;
  Integer FXCenter = 0, FYCenter = 0, FZCenter = 0;
};

// The canvas over the device-context API, drawing each frame into an
// off-screen bitmap that PresentBuffer copies to the screen in one step.
class TPlotCanvas3D : public TCanvas3D {
  SURVEY_CLASS(TPlotCanvas3D, TCanvas3D)
public:
  TPlotCanvas3D();
  ~TPlotCanvas3D() override;

  TColor QueryBackColor() override;
  Integer QueryBackMode() override;
  HDC DeviceContext() override;
  bool IsMonochrome() override { return FMonochrome; }
  TColor PixelAt(Integer X, Integer Y) override;
  bool HandlesFullRotation() override { return false; }
  Cardinal QueryTextAlign() override;
  bool IsBuffered() override { return FBuffered; }
  void ApplyBackColor(TColor Color) override;
  void ApplyBackMode(Integer Mode) override;
  void ApplyMonochrome(bool Value) override;
  void PutPixel(Integer X, Integer Y, TColor Color) override;
  void ApplyTextAlign(Cardinal Flags) override;
  void ApplyBuffered(bool Value) override;
  void ArcOutline(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4,
                  Integer Y4) override;
  void DonutSlice2D(Integer XC, Integer YC, Integer XRadius, Integer YRadius, Double StartAngle,
                    Double EndAngle, Double HolePercent) override;
  void PlaceGraphic(Integer X, Integer Y, TGraphic* Graphic) override;
  void EllipseIn(Integer Left, Integer Top, Integer Right, Integer Bottom) override;
  void FillRectArea(const TRect& Rect) override;
  void LineToPoint(Integer X, Integer Y) override;
  void MoveToPoint(Integer X, Integer Y) override;
  void PieSlice2D(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4,
                  Integer Y4) override;
  void RectangleAt(Integer Left, Integer Top, Integer Right, Integer Bottom) override;
  void RoundRectAt(Integer Left, Integer Top, Integer Right, Integer Bottom, Integer CornerWidth,
                   Integer CornerHeight) override;
  void StretchGraphic(const TRect& Rect, TGraphic* Graphic) override;
  void TextAt(Integer X, Integer Y, const std::string& Text) override;
  void ClipToRect(const TRect& Rect) override;
  void HorizontalLine(Integer X0, Integer X1, Integer Y) override;
  void VerticalLine(Integer X, Integer Y0, Integer Y1) override;
  void EraseRect(const TRect& Rect) override;
  void GradientFillRect(const TRect& Rect, TColor StartColor, TColor EndColor, TGradientDirection Direction,
                        Integer Balance) override;
  void ForceRedraw() override { FRedrawNeeded = true; }
  void SegmentLine(Integer X0, Integer Y0, Integer X1, Integer Y1) override;
  void PolylinePoints(const TPoint* Points, Integer LastIndex) override;
  void PolygonPoints(const TPoint* Points, Integer LastIndex) override;
  void RotatedTextAt(Integer X, Integer Y, const std::string& Text, Double Angle) override;

  TColor PixelAt3D(Integer X, Integer Y, Integer Z) override;
  bool Handles3DText() override { return false; }
  void PutPixel3D(Integer X, Integer Y, TColor Color, Integer Z) override;
  void ProjectInPlace(Integer& X, Integer& Y, Integer Z) override;
  TPoint ProjectToPoint(Integer X, Integer Y, Integer Z) override;
  // The form for curved outlines: x and y as doubles, rounded once.
  TPoint ProjectDouble(Double X, Double Y, Integer Z);
  TRect BeginFrame(TCanvas* Canvas, TView3DOptions* Options, const TRect& Rect, bool Is3D,
                   TColor BackColor) override;
  void CenterProjection(Integer Depth, const TRect& Rect) override;
  // A 3-D projection with perspective for the view's present angles, outside
  // a frame (the wire box a rotation draws while the mouse moves).
  void ProjectFor(Integer Depth, const TRect& Rect);
  void PresentBuffer(TCanvas* Destination, TCanvas* BindAfter, TPoint Origin) override;
  bool RepaintFromBuffer() override;
  void Arrow3D(bool Filled, TPoint From, TPoint To, Integer HeadWidth, Integer HeadLength, Integer Z,
               Double ShaftPercent) override;
  void ClipToBox3D(const TRect& Rect, Integer Z0, Integer Z1) override;
  void ConeShape(bool Vertical, Integer Left, Integer Top, Integer Right, Integer Bottom, Integer Z0, Integer Z1,
                 bool DarkSides, Integer TopPercent) override;
  void BoxShape(Integer Left, Integer Right, Integer Top, Integer Bottom, Integer Z0, Integer Z1,
                bool DarkSides) override;
  void CylinderShape(bool Vertical, Integer Left, Integer Top, Integer Right, Integer Bottom, Integer Z0,
                     Integer Z1, bool DarkSides) override {
    ConeShape(Vertical, Left, Top, Right, Bottom, Z0, Z1, DarkSides, 100);
  }
  void SuspendDepth() override;
  void EllipseAtDepth(Integer Left, Integer Top, Integer Right, Integer Bottom, Integer Z) override;
  void RestoreDepth() override;
  void HorizontalLine3D(Integer X0, Integer X1, Integer Y, Integer Z) override;
  void VerticalLine3D(Integer X, Integer Y0, Integer Y1, Integer Z) override;
  void DepthLine3D(Integer X, Integer Y, Integer Z0, Integer Z1) override;
  void Line3D(Integer X0, Integer Y0, Integer X1, Integer Y1, Integer Z) override;
  void MoveTo3D(Integer X, Integer Y, Integer Z) override;
  void LineTo3D(Integer X, Integer Y, Integer Z) override;
  void PieSlice3D(Integer XC, Integer YC, Integer XRadius, Integer YRadius, Integer Z0, Integer Z1,
                  Double StartAngle, Double EndAngle, bool DarkSides, bool DrawSides, Integer DonutPercent,
                  TCustomPlotGradient* Gradient) override;
  void PlaneAlongDepth(TPoint P0, TPoint P1, Integer Z0, Integer Z1) override;
  void PlaneOfFourPoints(TPoint P0, TPoint P1, TPoint P2, TPoint P3, Integer Z) override;
  void QuadBetweenDepths(const TFourPoints& Points, Integer Z0, Integer Z1) override;
  void PolygonAtDepth(const TPoint* Points, Integer LastIndex, Integer Z) override;
  void PolylineAtDepth(const TPoint* Points, Integer LastIndex, Integer Z) override;
  void PyramidShape(bool Vertical, Integer Left, Integer Top, Integer Right, Integer Bottom, Integer Z0,
                    Integer Z1, bool DarkSides) override;
  void TruncatedPyramid(const TRect& Rect, Integer Z0, Integer Z1, Integer TruncX, Integer TruncZ) override;
  void RectangleAtDepth(const TRect& Rect, Integer Z) override;
  void HorizontalPlane3D(Integer X0, Integer Y, Integer X1, Integer Z0, Integer Z1) override;
  void SidePlane3D(Integer X, Integer Y0, Integer Y1, Integer Z0, Integer Z1) override;
  void RotatedTextAt3D(Integer X, Integer Y, Integer Z, const std::string& Text, Double Angle) override;
  void SphereShape(Integer X, Integer Y, Integer Z, Double Radius) override;
  void NoOpPrimitive(Integer, Integer, Integer, Integer) override {}
  void TextAt3D(Integer X, Integer Y, Integer Z, const std::string& Text) override;
  void Triangle3D(const TTrianglePoints3D& Points, TColor Color) override;
  void TriangleAtDepth(TPoint P0, TPoint P1, TPoint P2, Integer Z) override;

  void FillProjectedQuad();
  void ReleaseBuffer();
  void BlitBuffer(Integer X, Integer Y, TCanvas* Destination);

  TBitmap* Buffer() const { return FBuffer.get(); }
  bool KeepBuffer() const { return FKeepBuffer; }
  void SetKeepBuffer(bool Value) { FKeepBuffer = Value; }
  bool RedrawNeeded() const { return FRedrawNeeded; }
  bool Is3D() const { return FIs3D; }
  bool ZoomTextOn() const { return FZoomText; }
  Double ZoomFactor() const { return FZoomFactor; }
  // The quad the planes and solids project their corners into.
  TFourPoints CurrentQuad;

private:
  void CalcTrigValues();
  TPoint Proj(Integer X, Integer Y, Integer Z) { return ProjectToPoint(X, Y, Z); }
  void QuadOf(const TPoint3D& A, const TPoint3D& B, const TPoint3D& C, const TPoint3D& D);
  Integer QuadCullValue() const;
  void TextRectAt(Integer X, Integer Y, const std::string& Text, TRect& R);
  void WriteText(Integer X, Integer Y, const std::string& Text);
  void FillBands(const TRect& R, TColor Start, TColor End, TGradientDirection Direction, Integer Balance);

  bool FBuffered = true;
  std::unique_ptr<TBitmap> FBuffer;
  bool FKeepBuffer = false;
  bool FRedrawNeeded = true;
  bool FMonochrome = false;
  bool FIs3D = false, FSavedIs3D = false;
  bool FZoomText = true;
  // Projection state.
  Extended s1 = 0, c1 = 1, s2 = 0, c2 = 1, s3 = 0, c3 = 1;
  Double d1 = 0, d2 = 1, d3 = 1, d4 = 0, d5 = 0, d6 = 0;
  bool FHasPerspective = false, FHasTilt = false;
  Double FOrthoX = 1, FOrthoY = 1;
  Double FPerspectiveScale = 0, FZoomFactor = 1;
  Integer FXScreen = 0, FYScreen = 0;
};

// --- Colours ----------------------------------------------------------------------------

// Each channel lowered (raised) by Amount, clamped to 0..255; system colours resolved.
TColor DarkerColor(TColor Color, Integer Amount);
TColor LighterColor(TColor Color, Integer Amount);
struct TRGBTriple {
  Byte rgbtBlue = 0, rgbtGreen = 0, rgbtRed = 0;
};
TRGBTriple ColorToRGBTriple(TColor Color);
struct TGLColor {
  Single R = 0, G = 0, B = 0, A = 1;
};
TGLColor ColorToGLColor(TColor Color);
// A one-pixel dotted pen: every other pixel, or single dots Space pixels apart.
HPEN CreateSmallDotsPen(TColor Color, Integer Space);

// --- Point and rectangle functions ---------------------------------------------------------

bool TriangleFacesAway(TPoint P0, TPoint P1, TPoint P2);
bool TriangleFacesAway(const TTrianglePoints& P);
inline TPoint PointOf(Integer X, Integer Y) { return {X, Y}; }
inline TRect RectOf(Integer Left, Integer Top, Integer Right, Integer Bottom) { return {Left, Top, Right, Bottom}; }
bool RectContainsXY(const TRect& R, Integer X, Integer Y);
inline bool RectContainsPoint(const TRect& R, TPoint P) { return RectContainsXY(R, P.X, P.Y); }
TRect NormalizedRect(const TRect& R);
void RectExtent(const TRect& R, Integer& Width, Integer& Height);
void RectCenter(const TRect& R, Integer& X, Integer& Y);
TRect PolygonBounds(const TPoint* Points, Integer Count);
TPoint PointBackAlongLine(TPoint From, TPoint To, Integer Distance);
Double Hypotenuse(Double A, Double B);
void SwapIntegerPair(Integer& A, Integer& B);
void SwapDoublePair(Double& A, Double& B);
// Replaces Points by their convex hull; false for fewer than 3 points.
bool ConvexHullPoints(std::vector<TPoint>& Points);

// High-quality resampling of the whole source into the whole destination:
// triangle filter, or the three-lobed windowed sinc.
void SmoothStretch(TBitmap* Source, TBitmap* Destination, bool Triangle);

// --- Brush patterns and unit state ------------------------------------------------------------

// Loads pattern bitmap "BBitmap<Index + 1>" (Index 0..48) with white as its
// transparent colour. EResNotFound when there is no such resource.
void LoadBrushPatternBitmap(Integer Index, TBitmap* Bitmap);

// Unit-wide values of the drawing unit.
extern bool PlotIsNT;              // extended pens in use
extern bool PlotAlphaBlendUsable;  // platform alpha blend, else per-pixel mixing
extern bool PlotHasDCBrushColor;   // stock-brush colour entry, else one brush per colour
extern bool PlotHasDCPenColor;
extern Integer PlotConeSides;      // 16
extern Integer PlotDarkerAmount;   // 128
extern Integer PlotDarkAmount;     // 64
extern Byte PlotRotatedTextQuality;  // ANTIALIASED_QUALITY
extern std::string PlotDefaultFontName;
extern Integer PlotDefaultFontSize;

// Start-up and shut-down of the drawing unit; the start-up also registers the
// chart library's embedded resources.
void PlotCanvasStartup();
void PlotCanvasShutdown();
