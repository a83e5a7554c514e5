#include "chart/series/PlotTools.h"

#include "platform/graphics/Gdi.h"
#include "platform/graphics/Metafile.h"
#include "platform/rtl/ScopeGuard.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

std::string MsgImageTool = "Image";

namespace {

Integer Width(const TRect& R) { return std::abs(R.Left - R.Right); }
Integer Height(const TRect& R) { return std::abs(R.Top - R.Bottom); }

// The most pixels a picture painted for a page holds (48 MB at 24 bits):
// beyond it the page gets it somewhat coarser, never the window's pixels.
constexpr Double MaxPagePicturePixels = 16.0 * 1024 * 1024;

// Device dots per logical unit, across and down, where Rect lands on Dc; 1
// each where the device is no finer than its logical units (the window, a
// bitmap of the chart's size, a metafile).
void DotsPerUnit(HDC Dc, const TRect& Rect, Double& X, Double& Y) {
  X = Y = 1;
  const Integer W = Width(Rect), H = Height(Rect);
  if (W <= 0 || H <= 0) return;
  TPoint Corners[2] = {{Rect.Left, Rect.Top}, {Rect.Right, Rect.Bottom}};
  if (!LPtoDP(Dc, Corners, 2)) return;
  X = std::max(1.0, static_cast<Double>(std::abs(Corners[1].X - Corners[0].X)) / W);
  Y = std::max(1.0, static_cast<Double>(std::abs(Corners[1].Y - Corners[0].Y)) / H);
  const Double Pixels = X * W * Y * H;
  if (Pixels > MaxPagePicturePixels) {
    const Double Shrink = std::sqrt(MaxPagePicturePixels / Pixels);
    X = std::max(1.0, X * Shrink);
    Y = std::max(1.0, Y * Shrink);
  }
}

// A 24-bit picture turned upright where it is drawn mirrored: Bmp itself
// where it is not, else Turned, made here.
TBitmap* Upright(TBitmap& Bmp, bool MirrorX, bool MirrorY, TBitmap& Turned) {
  if (!MirrorX && !MirrorY) return &Bmp;
  const Integer W = Bmp.Width(), H = Bmp.Height();
  Turned.SetPixelFormat(pf24bit);
  Turned.SetSize(W, H);
  for (Integer Y = 0; Y < H; ++Y) {
    const Byte* From = static_cast<const Byte*>(Bmp.ScanLine(MirrorY ? H - 1 - Y : Y));
    Byte* To = static_cast<Byte*>(Turned.ScanLine(Y));
    for (Integer X = 0; X < W; ++X)
      std::copy_n(From + 3 * static_cast<size_t>(MirrorX ? W - 1 - X : X), 3, To + 3 * static_cast<size_t>(X));
  }
  return &Turned;
}

}  // namespace

TChartImageTool::TChartImageTool(TComponent* AOwner) : TPlotCustomToolSeries(AOwner) {
  FPicture = std::make_unique<TPicture>();
  FPicture->SetOnChange(TNotifyEvent(this, &TCustomChartElement::OwnedStyleChanged));
  FWorkBitmap = std::make_unique<TBitmap>();
  FWorkBitmap->SetPixelFormat(pf24bit);
}

TChartImageTool::~TChartImageTool() { FPicture->SetOnChange(nullptr); }

void TChartImageTool::SetSeries(TChartSeries* Value) {
  TPlotCustomToolSeries::SetSeries(Value);
  RepaintParent();
}

// --- conversions ---------------------------------------------------------------------------

Double TChartImageTool::XValueToImagePixel(Double Value) const {
  if (!FSeries) return 0;
  return FSeries->XValueToScreen(Value) - std::min(PictureRect.Left, PictureRect.Right);
}

Double TChartImageTool::YValueToImagePixel(Double Value) const {
  if (!FSeries) return 0;
  return FSeries->YValueToScreen(Value) - std::min(PictureRect.Top, PictureRect.Bottom);
}

Double TChartImageTool::XPixelToValue(Double Pixel) const {
  if (!FSeries || !FSeries->ActiveHorizAxis) return 0;
  return FSeries->ActiveHorizAxis->FloatPixelToValue(Pixel);
}

Double TChartImageTool::YPixelToValue(Double Pixel) const {
  if (!FSeries || !FSeries->ActiveVertAxis) return 0;
  return FSeries->ActiveVertAxis->FloatPixelToValue(Pixel);
}

// --- painting ------------------------------------------------------------------------------

TRect TChartImageTool::ComputeRect() {
  if (FSeries) return RectOfValues(FSeries->LowestX(), FSeries->HighestX(), FSeries->LowestY(), FSeries->HighestY());
  return RectOfValues(0, 0, 0, 0);
}

TRect TChartImageTool::RectOfValues(Double LowX, Double HighX, Double LowY, Double HighY) const {
  TRect R{0, 0, 0, 0};
  if (FSeries) {
    R.Left = FSeries->XValueToScreen(LowX);
    R.Right = FSeries->XValueToScreen(HighX);
    if (HorizInverted) std::swap(R.Left, R.Right);
    R.Top = FSeries->YValueToScreen(HighY);
    R.Bottom = FSeries->YValueToScreen(LowY);
    if (VertInverted) std::swap(R.Top, R.Bottom);
  } else {
    if (TChartAxis* H = ToolHorizAxis()) {
      R.Left = H->CalcXPosValue(H->Minimum());
      R.Right = H->CalcXPosValue(H->Maximum());
    }
    if (TChartAxis* V = ToolVertAxis()) {
      R.Top = V->CalcYPosValue(V->Maximum());
      R.Bottom = V->CalcYPosValue(V->Minimum());
    }
  }
  if (FixedVertPixels) {
    R.Top = FixedTopPixel;
    R.Bottom = FixedBottomPixel;
  }
  if (FixedHorizPixels) {
    R.Left = FixedLeftPixel;
    R.Right = FixedRightPixel;
  }
  return R;
}

void TChartImageTool::ApplyRotation() {
  HDC Dc = FParentChart->Canvas3D()->DeviceContext();
  SetGraphicsMode(Dc, GM_ADVANCED);
  if (!FSeries || FSeries->PointCount() < 2) return;
  const Double X0 = FSeries->XValueAt(0), X1 = FSeries->XValueAt(1);
  const Double Y0 = FSeries->YValueAt(0), Y1 = FSeries->YValueAt(1);
  const Double XC = (X0 + X1) / 2, H = std::fabs(Y1 - Y0), A = Angle / 180 * M_PI;
  auto Px = [&](Double X, Double Y) {
    return std::pair<Double, Double>(FSeries->XValueToScreen(X), FSeries->YValueToScreen(Y));
  };
  const auto P0 = Px(XC, Y0), P1 = Px(XC, Y0 + H), P2 = Px(XC + std::fabs(std::sin(A)) * H, Y0 + std::cos(A) * H);
  const Double D02 = std::hypot(P2.first - P0.first, P2.second - P0.second);
  const Double D01 = std::hypot(P1.first - P0.first, P1.second - P0.second);
  if (D02 == 0 || D01 == 0) return;
  const Double Sign = Angle > 0 ? 1 : (Angle < 0 ? -1 : 0);
  const Double Theta = Sign * std::acos(std::clamp((P2.second - P0.second) / D02, -1.0, 1.0));
  Double K = D02 / D01;
  // A metafile scales like a bitmap: its pixel height fills the rectangle.
  if (TGraphic* G = FPicture->Graphic(); G && G->Height() != 0)
    K = Height(PictureRect) * K / std::abs(G->Height());
  const Double W2 = Width(PictureRect) / 2.0;
  XFORM Scale;
  Scale.eM11 = 1;
  Scale.eM12 = 0;
  Scale.eM21 = 0;
  Scale.eM22 = static_cast<Single>(K);
  Scale.eDx = static_cast<Single>(-W2);
  Scale.eDy = 0;
  SetWorldTransform(Dc, Scale);
  XFORM Turn;
  Turn.eM11 = static_cast<Single>(std::cos(Theta));
  Turn.eM12 = static_cast<Single>(std::sin(Theta));
  Turn.eM21 = static_cast<Single>(-std::sin(Theta));
  Turn.eM22 = static_cast<Single>(std::cos(Theta));
  Turn.eDx = static_cast<Single>(PictureRect.Left + W2);
  Turn.eDy = static_cast<Single>(PictureRect.Top);
  ModifyWorldTransform(Dc, &Turn, MWT_RIGHTMULTIPLY);
}

TRect TChartImageTool::BufferedPartOf(const TRect& Picture) const {
  TRect N = NormalizedRect(Picture);
  N = {N.Left - BufferMargin, N.Top - BufferMargin, N.Right + BufferMargin, N.Bottom + BufferMargin};
  if (!FParentChart || FParentChart->View3D()) return N;
  const TRect& P = FParentChart->PlotRect;
  TRect V{std::max(N.Left, P.Left), std::max(N.Top, P.Top), std::min(N.Right, P.Right), std::min(N.Bottom, P.Bottom)};
  if (V.Right < V.Left) V.Right = V.Left;
  if (V.Bottom < V.Top) V.Bottom = V.Top;
  return V;
}

TRect TChartImageTool::BufferTarget() const { return TargetOf(FBufferedPart); }

TRect TChartImageTool::TargetOf(const TRect& Part) const {
  TRect T = Part;
  if (PictureRect.Left > PictureRect.Right) std::swap(T.Left, T.Right);
  if (PictureRect.Top > PictureRect.Bottom) std::swap(T.Top, T.Bottom);
  return T;
}

bool TChartImageTool::PlayInto(TBitmap& Bitmap, TMetafile* Meta, const TRect& Picture, const TRect& Part,
                               const TPlayStop& Stop, Double ScaleX, Double ScaleY) {
  const auto Scaled = [](Integer V, Double S) { return static_cast<Integer>(std::lround(V * S)); };
  const Integer W = Scaled(Width(Part), ScaleX), H = Scaled(Height(Part), ScaleY);
  Bitmap.SetSize(W, H);
  HDC Dc = Bitmap.Canvas()->Handle();
  PatBlt(Dc, 0, 0, W, H, WHITENESS);
  // The metafile is played upright at full size, shifted so that the part
  // shown lands on the bitmap; a turned picture shows its other end there.
  const TRect N = NormalizedRect(Picture);
  const Integer X0 = Picture.Left > Picture.Right ? Part.Right - N.Right : N.Left - Part.Left;
  const Integer Y0 = Picture.Top > Picture.Bottom ? Part.Bottom - N.Bottom : N.Top - Part.Top;
  const TRect Frame{Scaled(X0, ScaleX), Scaled(Y0, ScaleY), Scaled(X0 + Width(N), ScaleX),
                    Scaled(Y0 + Height(N), ScaleY)};
  if (W <= 0 || H <= 0) return true;
  return PaintForPage(Dc, ScaleX, ScaleY, [&] {
    if ((PaintBuffer && PaintBuffer(Dc, Frame)) || Meta->Empty()) return true;
    if (PlayPicture) return PlayPicture(Dc, Frame, Stop);
    return PlayEnhMetaFile(Dc, Meta->Handle(), Frame, Stop);
  });
}

bool TChartImageTool::PaintForPage(HDC Dc, Double ScaleX, Double ScaleY, const std::function<bool()>& Paint) {
  // Only a printer's page for now: on a picture of the page the owner's
  // painting and a replay of its recording must give the same pixels, which
  // lines stroked wider do not yet to the last pixel.
  if ((ScaleX == 1 && ScaleY == 1) || !FParentChart ||
      GetDeviceCaps(FParentChart->Canvas3D()->DeviceContext(), TECHNOLOGY) != DT_RASPRINTER)
    return Paint();
  // A page's buffer: a pixel of the picture as the window shows it (the
  // chart's pixel, at the size the chart draws its marks on this page)
  // spans several of the buffer's dots. The buffer's page mapping says so,
  // and a world transform back keeps the units the buffer's dots: a line a
  // pixel wide on the screen, painted by the owner or replayed, is then as
  // wide as that pixel and keeps its share of the picture (see the
  // device's pens).
  const Double Mark = FParentChart && FParentChart->MarkScale > 0 ? FParentChart->MarkScale : 1.0;
  constexpr Integer Fine = 4096;
  const auto Extent = [](Double Dots) {
    return static_cast<Integer>(std::clamp(std::lround(Fine * Dots), 1L, 1L << 30));
  };
  const Integer DotsX = Extent(ScaleX * Mark), DotsY = Extent(ScaleY * Mark);
  const Integer Saved = SaveDC(Dc);
  TScopeGuard Restore([&] { RestoreDC(Dc, Saved); });
  SetMapMode(Dc, MM_ANISOTROPIC);
  SetWindowOrgEx(Dc, 0, 0);
  SetWindowExtEx(Dc, Fine, Fine);
  SetViewportExtEx(Dc, DotsX, DotsY);
  SetViewportOrgEx(Dc, 0, 0);
  SetGraphicsMode(Dc, GM_ADVANCED);
  XFORM Back{};
  Back.eM11 = static_cast<Single>(static_cast<Double>(Fine) / DotsX);
  Back.eM22 = static_cast<Single>(static_cast<Double>(Fine) / DotsY);
  SetWorldTransform(Dc, Back);
  return Paint();
}

bool TChartImageTool::PlayForPage(const std::function<bool(const TPlayStop&)>& Play) {
  if (!OnPageProgress || !FParentChart || !FParentChart->Printing) return Play({});
  const TPlayStop Stop = [this](Integer Percent) {
    // Once stopped, the rest of the page's plays stop at once.
    if (!FParentChart || FParentChart->PrintStopped) return true;
    if (!OnPageProgress(Percent)) return false;
    if (FParentChart) FParentChart->PrintStopped = true;
    return true;
  };
  // A look first: a picture played in one piece is said and can be stopped too.
  const bool Done = !Stop(0) && Play(Stop);
  if (Done && FParentChart && !FParentChart->PrintStopped && OnPageProgress) OnPageProgress(AsideDone);
  return Done;
}

void TChartImageTool::BufferTheMetafile(bool SizeChanged) {
  auto* Meta = dynamic_cast<TMetafile*>(FPicture->Graphic());
  if (!BufferMetafile || !Meta) return;
  const TRect Part = BufferedPart();
  if (!(Meta->Modified() || SizeChanged || !(PictureRect == FBufferedPicture) || !(Part == FBufferedPart))) return;
  FBufferedPicture = PictureRect;
  FBufferedPart = Part;
  // Stopped, the buffer shows what was played, and the next paint plays it again.
  if (!PlayForPage([&](const TPlayStop& Stop) { return PlayInto(*FWorkBitmap, Meta, PictureRect, Part, Stop); }))
    FBufferedPicture = {0, 0, 0, 0};
  Meta->SetModified(false);
}

bool TChartImageTool::PlayBuffer(TMetafile* Meta, Double X0, Double Y0, Double X1, Double Y1, const TPlayStop& Stop,
                                 TPlayedBuffer& Out) {
  Out = TPlayedBuffer();
  if (!BufferMetafile || !Meta) return true;
  // As ComputeRect would give it once the series holds the corners (the
  // series stays out of the axes' ranges, so they do not move).
  const TRect Picture = RectOfValues(std::min(X0, X1), std::max(X0, X1), std::min(Y0, Y1), std::max(Y0, Y1));
  const TRect Part = BufferedPartOf(Picture);
  auto Bitmap = std::make_unique<TBitmap>();
  Bitmap->SetPixelFormat(pf24bit);
  if (!PlayInto(*Bitmap, Meta, Picture, Part, Stop)) return false;
  Out.Bitmap = std::move(Bitmap);
  Out.Picture = Picture;
  Out.Part = Part;
  return true;
}

void TChartImageTool::AdoptBuffer(TPlayedBuffer&& Buffer) {
  auto* Meta = dynamic_cast<TMetafile*>(FPicture->Graphic());
  if (!Buffer.Bitmap || !Meta) return;
  FWorkBitmap = std::move(Buffer.Bitmap);
  FBufferedPicture = Buffer.Picture;
  FBufferedPart = Buffer.Part;
  // The rectangle it was played for counts as painted: the next paint finds
  // neither a new size nor a changed picture.
  PictureRect = Buffer.Picture;
  Meta->SetModified(false);
}

void TChartImageTool::DrawScaledBuffer(TPlotCanvas3D* C, Integer Depth) {
  // A chart pixel x of the old picture lies at New.Left + (x - Old.Left) *
  // SX now (the same along y): both rectangles turned alike, SX > 0.
  const TRect& Old = FBufferedPicture;
  const TRect& New = PictureRect;
  const Double SX = static_cast<Double>(New.Right - New.Left) / (Old.Right - Old.Left);
  const Double SY = static_cast<Double>(New.Bottom - New.Top) / (Old.Bottom - Old.Top);
  if (!(SX > 0) || !(SY > 0) || !std::isfinite(SX) || !std::isfinite(SY)) return;
  const TRect& Part = FBufferedPart;
  const auto NewX = [&](Double X) { return New.Left + (X - Old.Left) * SX; };
  const auto NewY = [&](Double Y) { return New.Top + (Y - Old.Top) * SY; };
  const TRect& P = FParentChart->PlotRect;
  const Double L = std::max<Double>(std::min(NewX(Part.Left), NewX(Part.Right)), P.Left);
  const Double R = std::min<Double>(std::max(NewX(Part.Left), NewX(Part.Right)), P.Right);
  const Double T = std::max<Double>(std::min(NewY(Part.Top), NewY(Part.Bottom)), P.Top);
  const Double B = std::min<Double>(std::max(NewY(Part.Top), NewY(Part.Bottom)), P.Bottom);
  if (!(R > L) || !(B > T)) return;
  const TRect Dest{static_cast<Integer>(std::floor(L)), static_cast<Integer>(std::floor(T)),
                   static_cast<Integer>(std::ceil(R)), static_cast<Integer>(std::ceil(B))};
  const Integer W = Dest.Right - Dest.Left, H = Dest.Bottom - Dest.Top;
  TBitmap& From = *FWorkBitmap;
  const Integer FW = From.Width(), FH = From.Height();
  if (W <= 0 || H <= 0 || FW <= 0 || FH <= 0 || From.PixelFormat() != pf24bit) return;
  // The buffer's column of a chart column of the old picture, as PlayInto
  // laid it (a turned picture runs the other way in it).
  const bool TurnX = Old.Left > Old.Right, TurnY = Old.Top > Old.Bottom;
  std::vector<Integer> Columns(static_cast<size_t>(W));
  for (Integer X = 0; X < W; ++X) {
    const Double At = TurnX ? Dest.Right - 0.5 - X : Dest.Left + 0.5 + X;
    const Double OldX = Old.Left + (At - New.Left) / SX;
    const Double Column = TurnX ? Part.Right - OldX : OldX - Part.Left;
    Columns[static_cast<size_t>(X)] = std::clamp(static_cast<Integer>(std::floor(Column)), 0, FW - 1);
  }
  TBitmap Shown;
  Shown.SetPixelFormat(pf24bit);
  Shown.SetSize(W, H);
  for (Integer Y = 0; Y < H; ++Y) {
    const Double At = TurnY ? Dest.Bottom - 0.5 - Y : Dest.Top + 0.5 + Y;
    const Double OldY = Old.Top + (At - New.Top) / SY;
    const Integer Row = std::clamp(static_cast<Integer>(std::floor(TurnY ? Part.Bottom - OldY : OldY - Part.Top)), 0,
                                   FH - 1);
    const Byte* Line = static_cast<const Byte*>(From.ScanLine(Row));
    Byte* To = static_cast<Byte*>(Shown.ScanLine(Y));
    for (Integer X = 0; X < W; ++X)
      std::copy_n(Line + 3 * static_cast<size_t>(Columns[static_cast<size_t>(X)]), 3, To + 3 * static_cast<size_t>(X));
  }
  DrawGraphic(C->ProjectRect(TargetOf(Dest), Depth), &Shown);
}

void TChartImageTool::PostAside(Integer DelayMs) {
  if (FAsidePosted || FAsidePlaying || !Application) return;
  FAsidePosted = true;
  std::weak_ptr<int> Alive = FAlive;
  Application->QueueCall(
      [this, Alive] {
        if (Alive.expired()) return;
        FAsidePosted = false;
        PlayAsideNow();
      },
      DelayMs);
}

void TChartImageTool::PlayAsideNow() {
  if (FAsidePlaying) return;  // the play running sees the new frame itself
  // Another task pumping the queue now: the play waits for its end.
  if (Application && Application->InPaintPump()) {
    PostAside(50);
    return;
  }
  FAsidePlaying = true;
  std::weak_ptr<int> Alive = FAlive;
  TScopeGuard Done([&] {
    if (!Alive.expired()) FAsidePlaying = false;
  });
  for (;;) {
    if (!FParentChart || !Active() || !BufferMetafile || !PlayAside) return;
    auto* Meta = dynamic_cast<TMetafile*>(FPicture->Graphic());
    if (!Meta) return;
    const TRect Picture = FAsidePicture, Part = FAsidePart;
    if ((Picture == FBufferedPicture && Part == FBufferedPart) || (Picture.Left == Picture.Right) ||
        (Picture.Top == Picture.Bottom))
      return;
    bool Escaped = false, Yielded = false, Gone = false;
    const TPlayStop Stop = [&](Integer Percent) {
      if (OnAsideProgress) OnAsideProgress(Percent);
      const TApplication::TPumpAnswer Answer =
          AsidePump ? AsidePump() : (Application ? Application->ProcessPaintMessagesYielding() : TApplication::TPumpAnswer::Go);
      if (Alive.expired()) return Gone = true;
      if (Answer == TApplication::TPumpAnswer::Escape) return Escaped = true;
      if (Answer == TApplication::TPumpAnswer::Input) return Yielded = true;
      // A new frame painted meanwhile: this one is no longer wanted.
      return !(FAsidePicture == Picture && FAsidePart == Part);
    };
    auto Bitmap = std::make_unique<TBitmap>();
    Bitmap->SetPixelFormat(pf24bit);
    // A look first: the scaled picture of the paint reaches the screen,
    // and what came meanwhile is seen before anything is played.
    const bool Complete = !Stop(0) && PlayInto(*Bitmap, Meta, Picture, Part, Stop);
    if (Gone || Alive.expired()) return;
    if (Complete && dynamic_cast<TMetafile*>(FPicture->Graphic()) == Meta) {
      // The old buffer goes: one window's bitmap is kept.
      FWorkBitmap = std::move(Bitmap);
      FBufferedPicture = Picture;
      FBufferedPart = Part;
      if (OnAsideProgress) OnAsideProgress(AsideDone);
      if (FParentChart) FParentChart->Invalidate();
      return;
    }
    Bitmap.reset();
    if (Escaped) {
      FStoppedPicture = Picture;
      FStoppedPart = Part;
      if (OnAsideProgress) OnAsideProgress(AsideStopped);
      return;
    }
    if (Yielded) {
      if (OnAsideProgress) OnAsideProgress(AsideYielded);
      FAsidePlaying = false;
      PostAside(100);
      return;
    }
    // Another frame: played for it at once.
  }
}

// Metafiles replay through the platform's playback; bitmaps are blended
// with the tool's transparency in one pass, so they need no saved background.
// On paper and in a metafile too: a page blends in its pixels, a metafile
// records the blend itself, so what is under the picture shows as on the
// screen. An opaque picture goes there as a plain copy, as it always has.
void TChartImageTool::DrawGraphic(const TRect& Rect, TGraphic* Graphic) {
  if (!Graphic || Graphic->Empty()) return;
  TPlotCanvas3D* C = FParentChart->Canvas3D();
  C->SyncObjects();
  HDC Dc = C->DeviceContext();
  BLENDFUNCTION Mix;
  Mix.SourceConstantAlpha = static_cast<Byte>((255 * (100 - std::clamp(Transparency, 0, 100)) + 50) / 100);
  // A bitmap with a transparent colour must let the chart show through it.
  if (auto* Bmp = dynamic_cast<TBitmap*>(Graphic); Bmp && !Bmp->Transparent() && Rect.Right > Rect.Left &&
                                                   Rect.Bottom > Rect.Top && (!C->Metafiling() || Transparency > 0)) {
    if (AlphaBlend(Dc, Rect.Left, Rect.Top, Rect.Right - Rect.Left, Rect.Bottom - Rect.Top, Bmp->Canvas()->Handle(), 0,
                   0, Bmp->Width(), Bmp->Height(), Mix))
      return;
  }
  // A metafile keeps no pixels to mix afterwards: it records the blend of
  // the picture, turned upright where the rectangle mirrors it (a blend
  // does not mirror).
  if (auto* Bmp = dynamic_cast<TBitmap*>(Graphic);
      Bmp && !Bmp->Transparent() && Transparency > 0 && !GetDCImage(Dc) && Bmp->PixelFormat() == pf24bit) {
    TBitmap Turned;
    TBitmap* Shown = Upright(*Bmp, Rect.Right < Rect.Left, Rect.Bottom < Rect.Top, Turned);
    const TRect N = NormalizedRect(Rect);
    if (N.Right > N.Left && N.Bottom > N.Top &&
        AlphaBlend(Dc, N.Left, N.Top, N.Right - N.Left, N.Bottom - N.Top, Shown->Canvas()->Handle(), 0, 0,
                   Shown->Width(), Shown->Height(), Mix))
      return;
  }
  TPlotBlend* Blend = Transparency > 0 ? C->StartBlend(NormalizedRect(Rect), Transparency) : nullptr;
  // A blend into a metafile draws into a layer of its own: the DC is asked again.
  if (auto* Meta = dynamic_cast<TMetafile*>(Graphic)) {
    PlayForPage([&](const TPlayStop& Stop) {
      if (PlayPicture) return PlayPicture(C->DeviceContext(), Rect, Stop);
      return PlayEnhMetaFile(C->DeviceContext(), Meta->Handle(), Rect, Stop);
    });
  }
  else if (!Blend || !Blend->LayGraphic(Rect, Graphic)) C->StretchGraphic(Rect, Graphic);
  if (Blend) C->FinishBlend(Blend);
}

void TChartImageTool::Paint() {
  TPlotCanvas3D* C = FParentChart->Canvas3D();
  const TRect Previous = PictureRect;
  PictureRect = ComputeRect();
  const bool SizeChanged = PictureRect.Left - PictureRect.Right != Previous.Left - Previous.Right ||
                           PictureRect.Top - PictureRect.Bottom != Previous.Top - Previous.Bottom;
  if (Angle != 0) ApplyRotation();
  // Recorded into a metafile (an export of the chart), a picture the owner
  // does not paint itself stays drawn as figures, not as the buffer's pixels.
  const bool Buffered = BufferMetafile && !(C->Metafiling() && !PaintBuffer);
  // On a page finer than the chart's pixels (a printer, the preview's saved
  // page) the owner paints the picture at the page's resolution: the
  // window's buffer stretched there would show its pixels as blocks of dots.
  Double PageX = 1, PageY = 1;
  if (Buffered && PaintBuffer && C->Metafiling() && Angle == 0 && !FParentChart->View3D())
    DotsPerUnit(C->DeviceContext(), BufferedPart(), PageX, PageY);
  const bool ForPage = PageX > 1 || PageY > 1;
  // The window's own paint only shows a buffer: one played for another
  // frame of this picture is shown scaled, the new one played after the
  // paint, where the user can stop it.
  bool Scaled = false;
  if (Buffered && !ForPage && PlayAside && FParentChart->PaintingWindow() && !C->Metafiling() && Angle == 0 &&
      !FParentChart->View3D()) {
    auto* Meta = dynamic_cast<TMetafile*>(FPicture->Graphic());
    const TRect Part = BufferedPart();
    const bool Held = PictureRect == FBufferedPicture && Part == FBufferedPart;
    const bool Kept = !FWorkBitmap->Empty() && (FBufferedPicture.Left != FBufferedPicture.Right) &&
                      (FBufferedPicture.Top != FBufferedPicture.Bottom);
    if (Meta && !Meta->Modified() && !Held && Kept) {
      Scaled = true;
      FAsidePicture = PictureRect;
      FAsidePart = Part;
      if (!(PictureRect == FStoppedPicture && Part == FStoppedPart)) PostAside(0);
    }
  }
  if (Buffered && !ForPage && !Scaled) BufferTheMetafile(SizeChanged);
  if (SizeChanged) {
    OnSizeChanged(this);
    OnBeforeDrawResized(this);
  }
  OnBeforeDrawImage(this);
  if (!FParentChart) return;  // a handler took the tool off its chart
  const Integer Depth = FParentChart->DepthPixels;
  if (Angle == 0 && FParentChart->ClippingAllowed()) C->ClipToBox3D(FParentChart->PlotRect, 0, Depth);
  TGraphic* G = FPicture->Graphic();
  {
    TScopeGuard Guard([&] { C->RestoreClip(); });
    const TRect& Target = PartOnly && dynamic_cast<TBitmap*>(G) ? PicturePart : PictureRect;
    if (FParentChart->View3D() && !FParentChart->View3DOptions()->Orthogonal()) {
      if (G) C->DrawImageProjected(Target, G, Depth);
    } else if (Buffered && ForPage && dynamic_cast<TMetafile*>(G)) {
      const TRect Part = BufferedPart();
      TBitmap Page;
      Page.SetPixelFormat(pf24bit);
      PlayForPage([&](const TPlayStop& Stop) {
        return PlayInto(Page, static_cast<TMetafile*>(G), PictureRect, Part, Stop, PageX, PageY);
      });
      DrawGraphic(C->ProjectRect(TargetOf(Part), Depth), &Page);
    } else if (Buffered && Scaled) {
      DrawScaledBuffer(C, Depth);
    } else if (Buffered && dynamic_cast<TMetafile*>(G)) {
      DrawGraphic(C->ProjectRect(BufferTarget(), Depth), FWorkBitmap.get());
    } else if (Angle != 0) {
      if (G) DrawGraphic({0, 0, G->Width(), G->Height()}, G);
    } else {
      DrawGraphic(C->ProjectRect(Target, Depth), G);
    }
  }
  if (SizeChanged) OnAfterDrawResized(this);
  OnAfterDrawImage(this);
}

void TChartImageTool::ReactToChartEvent(Integer Stage) {
  TPlotCustomToolSeries::ReactToChartEvent(Stage);
  if (!FParentChart) return;
  TCustomAxisPanel* Chart = FParentChart;
  const bool Rotated = Angle != 0;
  if (Stage == (LateDrawing ? 4 : 1)) {
    try {
      Paint();
    } catch (...) {
      if (Rotated) ModifyWorldTransform(Chart->Canvas3D()->DeviceContext(), nullptr, MWT_IDENTITY);
      throw;
    }
  }
  // A turned picture must never leave its transform to the rest of the chart.
  if (Rotated) ModifyWorldTransform(Chart->Canvas3D()->DeviceContext(), nullptr, MWT_IDENTITY);
}

void TChartImageTool::ReactToChartMouse(Integer Event, TMouseButton Button, TShiftState Shift, Integer X,
                                        Integer Y) {
  TPlotCustomToolSeries::ReactToChartMouse(Event, Button, Shift, X, Y);
  const TRect& R = PictureRect;
  const bool Inside = std::min(R.Left, R.Right) < X && X < std::max(R.Left, R.Right) &&
                      std::min(R.Top, R.Bottom) < Y && Y < std::max(R.Top, R.Bottom);
  if (!Inside) return;
  switch (Event) {
    case 0: OnImageMouseDown(this, Button, Shift, X, Y); break;
    case 1: OnImageMouseMove(this, Button, Shift, X, Y); break;
    case 2: OnImageMouseUp(this); break;
    default: break;
  }
}

void TChartImageTool::Publish(TPublisher<TChartImageTool>& P) {
  P.Property("Picture", &TChartImageTool::Picture, &TChartImageTool::SetPicture);
}

// In the order of the tool gallery.
void RegisterPlotToolsClasses() {
  RegisterToolClasses({TCursorTool::StaticClass(), TDragMarksTool::StaticClass(), TAxisArrowTool::StaticClass(),
                       TDrawLineTool::StaticClass(), TNearestTool::StaticClass(), TColorBandTool::StaticClass(),
                       TColorLineTool::StaticClass(), TRotateTool::StaticClass(), TChartImageTool::StaticClass(),
                       TMarksTipTool::StaticClass(), TAnnotationTool::StaticClass(),
                       TSeriesAnimationTool::StaticClass(), TGridBandTool::StaticClass(),
                       TAxisScrollTool::StaticClass(), TRectangleTool::StaticClass(), TClipSeriesTool::StaticClass()});
}
