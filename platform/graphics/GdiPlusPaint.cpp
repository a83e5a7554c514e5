// Painting of the GDI+ flat functions: filled shapes with solid, linear
// gradient and path gradient brushes, and images drawn onto parallelograms,
// all written straight into the DC's pixels within its visible area.
#include "platform/graphics/GdiPlusInternal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace gdiplus {

namespace {

// Writes coloured pixels into a DC's image, blending by the colour's alpha.
class TPixelWriter {
public:
  // Masks are tested because two 32-bit images can order their channels differently. Direct word
  // access is used just for red, green and blue in bits 16, 8 and 0, and other layouts go through
  // GetColor and SetColor. The image is held by reference and must outlive the writer.
  explicit TPixelWriter(TDibImage& Image)
      : FImage(Image),
        FFast32(Image.BitCount == 32 && Image.RedMask == 0xFF0000 && Image.GreenMask == 0xFF00 &&
                Image.BlueMask == 0xFF),
        FFast24(Image.BitCount == 24) {}

  // Must run before the first Put of each row: Put writes through the row pointer kept here.
  // Neither checks its coordinates, so callers pass spans already cut to the DC's visible region.
  void BeginRow(Integer Y) {
    FY = Y;
    FRow = FImage.Row(Y);
  }
  void Put(Integer X, uint32_t Argb) {
    const uint32_t A = Argb >> 24;
    // Alpha 0 leaves the pixel untouched. Image drawing relies on this to leave out colour-keyed
    // pixels, which reach here as 0.
    if (A == 0) return;
    if (FFast32) {
      uint32_t* P = reinterpret_cast<uint32_t*>(FRow) + X;
      *P = (*P & 0xFF000000u) | (A == 255 ? (Argb & 0xFFFFFF) : Mix(*P, Argb, A));
    } else if (FFast24) {
      // Three bytes a pixel, blue first, so the value assembled below has the same 0xRRGGBB layout
      // as the source colour.
      Byte* P = FRow + 3 * size_t(X);
      const uint32_t Old = uint32_t(P[0]) | uint32_t(P[1]) << 8 | uint32_t(P[2]) << 16;
      const uint32_t New = A == 255 ? (Argb & 0xFFFFFF) : Mix(Old, Argb, A);
      P[0] = Byte(New);
      P[1] = Byte(New >> 8);
      P[2] = Byte(New >> 16);
    } else {
      const COLORREF C = FImage.GetColor(X, FY);
      // A COLORREF keeps red in its low byte, so red and blue change places before mixing, and
      // RGB() puts them back afterwards.
      const uint32_t Old = (C & 0xFF) << 16 | (C & 0xFF00) | ((C >> 16) & 0xFF);
      const uint32_t New = A == 255 ? (Argb & 0xFFFFFF) : Mix(Old, Argb, A);
      FImage.SetColor(X, FY, RGB(Byte(New >> 16), Byte(New >> 8), Byte(New)));
    }
  }

private:
  // Blends the three colour channels as (new * A + old * (255 - A)) / 255, with 127 added to round
  // to nearest. New 200 over old 100 at alpha 128 gives (25600 + 12700 + 127) / 255 = 150. The top
  // byte of the result stays 0, which the 32-bit path needs when it ORs the old top byte back in.
  static uint32_t Mix(uint32_t Old, uint32_t New, uint32_t A) {
    uint32_t Out = 0;
    for (int Shift = 0; Shift < 24; Shift += 8) {
      const uint32_t O = (Old >> Shift) & 0xFF, N = (New >> Shift) & 0xFF;
      Out |= ((N * A + O * (255 - A) + 127) / 255) << Shift;
    }
    return Out;
  }
  TDibImage& FImage;
  bool FFast32, FFast24;
  Integer FY = 0;
  Byte* FRow = nullptr;
};

// Interpolates all four channels, alpha included, without premultiplying. The result is clamped to
// a byte, so an F slightly outside 0..1 cannot spill into the next channel. From 0 to 255 at F =
// 0.5 a channel becomes 128.
uint32_t LerpColor(uint32_t C1, uint32_t C2, double F) {
  uint32_t Out = 0;
  for (int Shift = 0; Shift < 32; Shift += 8) {
    const double A = (C1 >> Shift) & 0xFF, B = (C2 >> Shift) & 0xFF;
    const long V = std::lround(A + (B - A) * F);
    Out |= uint32_t(std::clamp<long>(V, 0, 255)) << Shift;
  }
  return Out;
}

// A figure flattened to device points, each with the colour its place on the
// path gives (path gradients).
struct TFlatFigure {
  // The two vectors run in parallel: Flatten pushes a colour with each point, and the path
  // gradient indexes both with the same number.
  std::vector<gdi::TPointF> Points;
  std::vector<uint32_t> Colors;
};

// Turns each non-empty figure into a polygon in device space. Curves are cut up before mapping,
// and colours are worked out beside the points. With Colors null the colours are all 0, which
// suits callers that want the outline alone.
std::vector<TFlatFigure> Flatten(gdi::TDc& Dc, const GpPath& Path, const std::vector<ARGB>* Colors) {
  std::vector<TFlatFigure> Out;
  size_t Index = 0;  // of the path point across figures
  const auto ColorOf = [&](size_t I) -> uint32_t {
    if (!Colors || Colors->empty()) return 0;
    // Path points beyond the end of the list take its last colour.
    return (*Colors)[std::min(I, Colors->size() - 1)];
  };
  for (const GpPath::TFigure& F : Path.Figures) {
    TFlatFigure Flat;
    const std::vector<GpPointF>& P = F.Points;
    if (P.empty()) continue;
    if (F.Bezier) {
      Flat.Points.push_back(Dc.ToDevice(P[0].X, P[0].Y));
      Flat.Colors.push_back(ColorOf(Index));
      // Neighbouring arcs share an end point, hence the step of 3. The 13 points of an ellipse
      // give arcs at K = 0, 3, 6 and 9, so the flat figure has 1 + 4 * 16 = 65 points.
      for (size_t K = 0; K + 3 < P.size(); K += 3) {
        const uint32_t C0 = ColorOf(Index + K), C3 = ColorOf(Index + K + 3);
        constexpr int Steps = 16;
        // Starts at 1 because the arc's first point is already there, pushed before the loop or as
        // the end of the previous arc.
        for (int S = 1; S <= Steps; ++S) {
          const double T = double(S) / Steps, U = 1 - T;
          const double X = U * U * U * P[K].X + 3 * U * U * T * P[K + 1].X + 3 * U * T * T * P[K + 2].X +
                           T * T * T * P[K + 3].X;
          const double Y = U * U * U * P[K].Y + 3 * U * U * T * P[K + 1].Y + 3 * U * T * T * P[K + 2].Y +
                           T * T * T * P[K + 3].Y;
          Flat.Points.push_back(Dc.ToDevice(X, Y));
          // The colour follows the curve parameter, not the length along the arc. The control
          // points between the ends have colours of their own in the numbering, but these are not
          // used.
          Flat.Colors.push_back(Colors ? LerpColor(C0, C3, T) : 0);
        }
      }
    } else {
      for (size_t K = 0; K < P.size(); ++K) {
        Flat.Points.push_back(Dc.ToDevice(P[K].X, P[K].Y));
        Flat.Colors.push_back(ColorOf(Index + K));
      }
    }
    // Surround colours are numbered over the whole path, so the next figure continues after all
    // points of this one, control points included.
    Index += P.size();
    Out.push_back(std::move(Flat));
  }
  return Out;
}

// Rasterizes the polygons within Bounds and then intersects with the DC's visible region. The
// pixel loops depend on this intersection, as they do no clipping themselves.
gdi::TRegionData FillRegion(gdi::TDc& Dc, const std::vector<std::vector<gdi::TPointF>>& Polygons, bool Winding,
                            const TRect& Bounds) {
  gdi::TRegionBuilder Builder;
  gdi::FillPolygons(Polygons, Winding, Bounds, Builder);
  return gdi::CombineRegions(Builder.Take(), Dc.Visible(), RGN_AND);
}

// Colours of a linear gradient along its position 0..1, in fine steps.
class TGradientTable {
public:
  // The blend is evaluated once for each of 4097 entries, so a pixel costs one lookup however many
  // blend positions the brush has.
  explicit TGradientTable(const GpBrush& B) {
    for (size_t I = 0; I < FTable.size(); ++I) {
      const double U = double(I) / double(FTable.size() - 1);
      FTable[I] = LerpColor(B.Color1, B.Color2, Factor(B, U));
    }
  }
  // U must lie in 0..1, since the index is not checked; WrapPosition sees to that. U = 0.5 reads
  // entry 2048.
  uint32_t At(double U) const { return FTable[size_t(std::lround(U * double(FTable.size() - 1)))]; }

private:
  // Maps a position to the share of Color2 by straight lines between the blend points; without a
  // blend the position is the share. With positions 0, 0.25, 1 and factors 0, 1, 0, U = 0.625 lies
  // halfway along the second segment and gives 0.5.
  static double Factor(const GpBrush& B, double U) {
    const std::vector<Single>& P = B.BlendPositions;
    const std::vector<Single>& F = B.BlendFactors;
    if (P.size() < 2) return U;
    for (size_t I = 1; I < P.size(); ++I)
      if (U <= P[I] || I + 1 == P.size()) {
        // The last segment also takes any U past the final position, where the clamp holds its end
        // factor. A segment of zero length yields its end factor instead of dividing by zero.
        const double Span = double(P[I]) - P[I - 1];
        const double T = Span > 0 ? (U - P[I - 1]) / Span : 1.0;
        return F[I - 1] + (double(F[I]) - F[I - 1]) * std::clamp(T, 0.0, 1.0);
      }
    return F.back();
  }
  std::array<uint32_t, 4097> FTable{};
};

double WrapPosition(double U, Integer Wrap) {
  const double K = std::floor(U);
  double F = U - K;
  if ((Wrap == WrapModeTileFlipX || Wrap == WrapModeTileFlipXY) && std::fmod(std::fabs(K), 2.0) == 1.0) F = 1 - F;
  return F;
}

void FillLinear(gdi::TDc& Dc, TDibImage& Image, const GpBrush& B, const gdi::TRegionData& Region) {
  // Device point -> page (the DC's mapping undone) -> brush space.
  gdi::TMatrix ToPage, ToBrush;
  // A mapping or brush transform that cannot be inverted gives no position for a pixel, so nothing
  // is painted.
  if (!Dc.Xf.Invert(ToPage)) return;
  if (!B.Transform.Invert(ToBrush)) return;
  const gdi::TMatrix M = ToPage.Then(ToBrush);
  // The position is affine in the device point.
  const double Ax = B.A * M.M11 + B.B * M.M12, Ay = B.A * M.M21 + B.B * M.M22, A0 = B.A * M.Dx + B.B * M.Dy + B.C;
  // Ax and Ay above are the change of position for one device pixel right and down, and A0 is the
  // position at the device origin.
  const TGradientTable Table(B);
  TPixelWriter W(Image);
  for (const gdi::TBand& Band : Region.Bands)
    for (Integer Y = Band.Top; Y < Band.Bottom; ++Y) {
      W.BeginRow(Y);
      for (const gdi::TSpan& S : Band.Spans) {
        // Sampled at the pixel centre. Starting afresh for each span keeps the rounding error of
        // the repeated additions from building up beyond one span.
        double U = Ax * (S.X0 + 0.5) + Ay * (Y + 0.5) + A0;
        for (Integer X = S.X0; X < S.X1; ++X, U += Ax) W.Put(X, Table.At(WrapPosition(U, B.Wrap)));
      }
    }
}

// Paints the brush's own shape as a fan of triangles around the centre, each cut to Region, the
// area being filled. Pixels of Region that no triangle covers keep their old colour.
void FillPathGradient(gdi::TDc& Dc, TDibImage& Image, const GpBrush& B, const gdi::TRegionData& Region) {
  const std::vector<TFlatFigure> Figures = Flatten(Dc, B.Shape, &B.Surround);
  const gdi::TPointF C = Dc.ToDevice(B.CenterX, B.CenterY);
  const TRect Box = Region.Box();
  TPixelWriter W(Image);
  // Each edge of the outline makes a triangle with the centre; colours
  // interpolate across it from the centre colour to the edge's colours.
  for (const TFlatFigure& F : Figures) {
    const size_t N = F.Points.size();
    for (size_t I = 0; I < N; ++I) {
      // The last point joins back to the first, so figures are treated as closed.
      const size_t J = (I + 1) % N;
      const gdi::TPointF P = F.Points[I], Q = F.Points[J];
      const double Det = (P.X - C.X) * (Q.Y - C.Y) - (Q.X - C.X) * (P.Y - C.Y);
      // Det is twice the signed area of the triangle. It is near 0 when an edge has no length or
      // points straight at the centre; skipping those avoids dividing by it below.
      if (std::fabs(Det) < 1e-9) continue;
      gdi::TRegionBuilder Builder;
      gdi::FillPolygons({{C, P, Q}}, true, Box, Builder);
      const gdi::TRegionData Part = gdi::CombineRegions(Builder.Take(), Region, RGN_AND);
      for (const gdi::TBand& Band : Part.Bands)
        for (Integer Y = Band.Top; Y < Band.Bottom; ++Y) {
          W.BeginRow(Y);
          for (const gdi::TSpan& S : Band.Spans)
            for (Integer X = S.X0; X < S.X1; ++X) {
              const double Px = X + 0.5 - C.X, Py = Y + 0.5 - C.Y;
              // Barycentric weights of P and Q; the centre takes the rest.
              double Wp = (Px * (Q.Y - C.Y) - (Q.X - C.X) * Py) / Det;
              double Wq = ((P.X - C.X) * Py - Px * (P.Y - C.Y)) / Det;
              // Rounding can push a pixel on an edge slightly outside the triangle. Limiting the
              // second weight to what the first leaves keeps all three non-negative with a sum of
              // 1.
              Wp = std::clamp(Wp, 0.0, 1.0);
              Wq = std::clamp(Wq, 0.0, 1.0 - Wp);
              const double Wc = 1 - Wp - Wq;
              uint32_t Out = 0;
              for (int Shift = 0; Shift < 32; Shift += 8) {
                const double V = Wc * ((B.Color1 >> Shift) & 0xFF) + Wp * ((F.Colors[I] >> Shift) & 0xFF) +
                                 Wq * ((F.Colors[J] >> Shift) & 0xFF);
                Out |= uint32_t(std::clamp<long>(std::lround(V), 0, 255)) << Shift;
              }
              W.Put(X, Out);
            }
        }
    }
  }
}

// A gradient fill recorded on a metafile keeps at most this many pixels; a
// larger area is stored coarser and stretched when played.
constexpr double MaxRecordedGradientPixels = 4.0 * 1024 * 1024;

// Copies the region data into a new GDI object. The caller owns the handle and must pass it to
// DeleteObject.
HRGN NewRegion(const gdi::TRegionData& Data) {
  auto R = std::make_unique<gdi::TRegionObject>();
  R->Data = Data;
  return static_cast<HRGN>(gdi::AddObject(std::move(R)));
}

// Records on a metafile DC the pixels Paint gives on a bitmap over the device
// box of Area, clipped to Area: a device-independent bitmap played into the
// box (translucent pixels are drawn over white). A large box is stored at a
// coarser step and stretched when played.
void RecordAsBitmap(gdi::TDc& Dc, const gdi::TRegionData& Area, const std::function<void(GpGraphics&)>& Paint) {
  const HDC Handle = Dc.Handle;
  const TRect Box = Area.Box();
  gdi::TMatrix ToPage;
  if (!Dc.Xf.Invert(ToPage)) return;
  const double Width = double(Box.Right) - Box.Left, Height = double(Box.Bottom) - Box.Top;
  // The step is the square root of the excess, as it applies to both sides. A box of 8192 by 8192
  // holds 16 times the limit, so Step is 4 and the bitmap 2048 by 2048.
  const double Step = std::max(1.0, std::sqrt(Width * Height / MaxRecordedGradientPixels));
  // Small enough, the bitmap starts at the device origin, so that the paint
  // computes exactly as it does on a bitmap DC.
  const bool FromOrigin = Box.Left >= 0 && Box.Top >= 0 &&
                          double(Box.Right) * Box.Bottom <= MaxRecordedGradientPixels;
  // From the origin the bitmap spans everything up to the box's far corner, and Src picks out the
  // box. Otherwise it holds the box alone: one from (3000, 3000) to (3100, 3100) fails the origin
  // test, as 3100 * 3100 exceeds the limit, and gets a 100 by 100 bitmap at Step 1.
  const Integer Bw = FromOrigin ? Box.Right : std::max(1, static_cast<Integer>(std::ceil(Width / Step)));
  const Integer Bh = FromOrigin ? Box.Bottom : std::max(1, static_cast<Integer>(std::ceil(Height / Step)));
  const TRect Src = FromOrigin ? Box : TRect{0, 0, Bw, Bh};
  const HDC Mem = CreateCompatibleDC(nullptr);
  BITMAPINFO Info;
  Info.bmiHeader.biWidth = Bw;
  // Negative height makes the rows run top-down, matching device coordinates.
  Info.bmiHeader.biHeight = -Bh;
  Info.bmiHeader.biBitCount = 32;
  const HBITMAP Bitmap = CreateDIBSection(Mem, Info, DIB_RGB_COLORS, nullptr);
  const HGDIOBJ Old = SelectObject(Mem, Bitmap);
  gdi::TDc* MemDc = gdi::LookupDc(Mem);
  if (MemDc && MemDc->Image()) {
    // The recorded copy is a plain SRCCOPY, which cannot blend with what lies beneath at playback,
    // so a background has to be chosen now.
    const HBRUSH White = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(Mem, {0, 0, Bw, Bh}, White);
    DeleteObject(White);
    // The metafile's page, then its device box onto the small bitmap.
    gdi::TMatrix ToBox;
    if (!FromOrigin) {
      ToBox.M11 = ToBox.M22 = 1 / Step;
      ToBox.Dx = -Box.Left / Step;
      ToBox.Dy = -Box.Top / Step;
    }
    // Paint maps points through this DC, so replacing its mapping puts the same page coordinates
    // onto the small bitmap. Gradients invert the same mapping and so stay aligned with the shape.
    MemDc->Xf = Dc.Xf.Then(ToBox);
    MemDc->XfIdentity = Dc.XfIdentity && FromOrigin;
    // A fresh graphics object with default settings: a Paint that depends on others, such as the
    // interpolation mode, must set them itself.
    GpGraphics Mg;
    Mg.Dc = Mem;
    Paint(Mg);
    // The bitmap goes to the logical rectangle of the device box.
    const gdi::TPointF A = ToPage.Map(Box.Left, Box.Top), Z = ToPage.Map(Box.Right, Box.Bottom);
    // StretchDIBits takes logical coordinates, so the device box is mapped back to the page.
    // Minimum and maximum are taken because a mapping that flips an axis swaps the corners.
    const Integer X0 = static_cast<Integer>(std::lround(std::min(A.X, Z.X)));
    const Integer Y0 = static_cast<Integer>(std::lround(std::min(A.Y, Z.Y)));
    const Integer X1 = static_cast<Integer>(std::lround(std::max(A.X, Z.X)));
    const Integer Y1 = static_cast<Integer>(std::lround(std::max(A.Y, Z.Y)));
    std::vector<Byte> Bits(size_t(Bw) * size_t(Bh) * 4);
    GetDIBits(Mem, Bitmap, 0, static_cast<Cardinal>(Bh), Bits.data(), Info, DIB_RGB_COLORS);
    const HRGN Rgn = NewRegion(Area);
    // The bitmap is a rectangle, so the clip region gives it the outline of the shape. Saving and
    // restoring the DC around it keeps that clip from affecting later records.
    const Integer Saved = SaveDC(Handle);
    ExtSelectClipRgn(Handle, Rgn, RGN_AND);
    StretchDIBits(Handle, X0, Y0, X1 - X0, Y1 - Y0, Src.Left, Src.Top, Src.Right - Src.Left, Src.Bottom - Src.Top,
                  Bits.data(), Info, DIB_RGB_COLORS, SRCCOPY);
    RestoreDC(Handle, Saved);
    DeleteObject(Rgn);
  }
  // The old bitmap goes back first, because GDI does not delete a bitmap that is still selected
  // into a DC.
  SelectObject(Mem, Old);
  DeleteObject(Bitmap);
  DeleteDC(Mem);
}

// The area of device polygons on a DC without pixels, within its clip.
gdi::TRegionData RecordedArea(gdi::TDc& Dc, const std::vector<std::vector<gdi::TPointF>>& Polygons, bool Winding) {
  double L = 0, T = 0, R = 0, B = 0;
  bool Any = false;
  for (const auto& P : Polygons)
    for (const gdi::TPointF& Q : P) {
      // One infinite or NaN coordinate makes the whole area empty, as it could not be converted to
      // an integer bound.
      if (!std::isfinite(Q.X) || !std::isfinite(Q.Y)) return {};
      L = Any ? std::min(L, Q.X) : Q.X;
      T = Any ? std::min(T, Q.Y) : Q.Y;
      R = Any ? std::max(R, Q.X) : Q.X;
      B = Any ? std::max(B, Q.Y) : Q.Y;
      Any = true;
    }
  if (!Any) return {};
  // Clamping to 2^30 either way keeps the conversion to Integer, and the 1 added below, from
  // overflowing.
  constexpr double Limit = 1 << 30;
  const auto Clamp = [&](double V) { return static_cast<Integer>(std::clamp(V, -Limit, Limit)); };
  // Rounded outwards so that partly covered pixels stay inside: points from 2.3 to 7.6 give bounds
  // 2 to 9.
  const TRect Bounds{Clamp(std::floor(L)), Clamp(std::floor(T)), Clamp(std::ceil(R)) + 1, Clamp(std::ceil(B)) + 1};
  gdi::TRegionBuilder Builder;
  gdi::FillPolygons(Polygons, Winding, Bounds, Builder);
  gdi::TRegionData Area = Builder.Take();
  if (Dc.S.Clip) Area = gdi::CombineRegions(Area, *Dc.S.Clip, RGN_AND);
  return Area;
}

// A fill on a metafile DC, which has no pixels: recorded as calls that play
// back to the pixels the same fill gives on a bitmap. An opaque solid colour
// is a region fill, anything else a clipped bitmap.
GpStatus RecordShape(gdi::TDc& Dc, const GpBrush& Brush, const GpPath& Path) {
  std::vector<std::vector<gdi::TPointF>> Polygons;
  for (TFlatFigure& F : Flatten(Dc, Path, nullptr))
    if (F.Points.size() >= 3) Polygons.push_back(std::move(F.Points));
  const gdi::TRegionData Area = RecordedArea(Dc, Polygons, Path.FillMode == FillModeWinding);
  if (Area.Empty()) return GpOk;
  // Translucent solid colours cannot take this route, since a GDI brush colour carries no alpha;
  // they go through the bitmap below.
  if (Brush.Kind == GpBrush::Solid && (Brush.Color1 >> 24) == 255) {
    const HRGN Rgn = NewRegion(Area);
    const HBRUSH Solid = CreateSolidBrush(gdi::SwapRB(Brush.Color1 & 0xFFFFFF));
    FillRgn(Dc.Handle, Rgn, Solid);
    DeleteObject(Solid);
    DeleteObject(Rgn);
    return GpOk;
  }
  // The nested FillShape call gets a memory DC that has pixels, so it paints directly and does not
  // come back here.
  RecordAsBitmap(Dc, Area, [&](GpGraphics& G) { FillShape(G, Brush, Path); });
  return GpOk;
}

}  // namespace

// Flattens the path, rasterizes it to a region and hands that to the painter for the brush kind.
// An empty path or one clipped away entirely is a success that draws nothing; an unknown DC gives
// GpInvalidParameter.
GpStatus FillShape(GpGraphics& Graphics, const GpBrush& Brush, const GpPath& Path) {
  gdi::TDc* Dc = gdi::LookupDc(Graphics.Dc);
  if (!Dc) return GpInvalidParameter;
  TDibImage* Image = Dc->Image();
  if (!Image) return gdi::Recording(*Dc) ? RecordShape(*Dc, Brush, Path) : GpOk;
  std::vector<std::vector<gdi::TPointF>> Polygons;
  for (TFlatFigure& F : Flatten(*Dc, Path, nullptr))
    if (F.Points.size() >= 3) Polygons.push_back(std::move(F.Points));
  if (Polygons.empty()) return GpOk;
  const gdi::TRegionData Region = FillRegion(*Dc, Polygons, Path.FillMode == FillModeWinding, gdi::DeviceBounds(*Dc));
  if (Region.Empty()) return GpOk;
  switch (Brush.Kind) {
    case GpBrush::Solid: {
      TPixelWriter W(*Image);
      for (const gdi::TBand& Band : Region.Bands)
        for (Integer Y = Band.Top; Y < Band.Bottom; ++Y) {
          W.BeginRow(Y);
          for (const gdi::TSpan& S : Band.Spans)
            for (Integer X = S.X0; X < S.X1; ++X) W.Put(X, Brush.Color1);
        }
      break;
    }
    case GpBrush::Linear: FillLinear(*Dc, *Image, Brush, Region); break;
    case GpBrush::PathGradient: FillPathGradient(*Dc, *Image, Brush, Region); break;
  }
  Dc->Touch(Region.Box());
  return GpOk;
}

// Goes from target to source: each device pixel in the parallelogram is mapped back to an image
// position and sampled there, which leaves no gaps under scaling, rotation or shear. Points must
// hold at least three entries. A degenerate parallelogram or a source rectangle outside the image
// draws nothing and returns GpOk.
GpStatus DrawImageOnPoints(GpGraphics& Graphics, const GpImage& Image, const GpPoint* Points, Integer SrcX,
                           Integer SrcY, Integer SrcWidth, Integer SrcHeight, const GpImageAttributes* Attributes) {
  gdi::TDc* Dc = gdi::LookupDc(Graphics.Dc);
  if (!Dc) return GpInvalidParameter;
  TDibImage* Target = Dc->Image();
  if (Image.Width <= 0 || Image.Height <= 0) return GpOk;
  if (!Target) {
    if (!gdi::Recording(*Dc)) return GpOk;
    // On a metafile: the picture of the parallelogram, recorded.
    const gdi::TPointF P0 = Dc->ToDevice(Points[0].X, Points[0].Y), P1 = Dc->ToDevice(Points[1].X, Points[1].Y),
                       P2 = Dc->ToDevice(Points[2].X, Points[2].Y);
    const gdi::TRegionData Area =
        RecordedArea(*Dc, {{P0, P1, {P1.X + P2.X - P0.X, P1.Y + P2.Y - P0.Y}, P2}}, true);
    if (!Area.Empty())
      RecordAsBitmap(*Dc, Area, [&](GpGraphics& G) {
        // RecordAsBitmap supplies a graphics object with default settings, so the caller's
        // sampling mode is carried over.
        G.Interpolation = Graphics.Interpolation;
        DrawImageOnPoints(G, Image, Points, SrcX, SrcY, SrcWidth, SrcHeight, Attributes);
      });
    return GpOk;
  }
  const gdi::TPointF P0 = Dc->ToDevice(Points[0].X, Points[0].Y), P1 = Dc->ToDevice(Points[1].X, Points[1].Y),
                     P2 = Dc->ToDevice(Points[2].X, Points[2].Y);
  const double E1x = P1.X - P0.X, E1y = P1.Y - P0.Y, E2x = P2.X - P0.X, E2y = P2.Y - P0.Y;
  // Signed area of the parallelogram, the divisor of the inverse mapping below. Near 0 the corners
  // are in line and there is nothing to fill.
  const double Det = E1x * E2y - E1y * E2x;
  if (std::fabs(Det) < 1e-12) return GpOk;
  const gdi::TRegionData Region =
      FillRegion(*Dc, {{P0, P1, {P1.X + E2x, P1.Y + E2y}, P2}}, true, gdi::DeviceBounds(*Dc));
  if (Region.Empty()) return GpOk;
  // The source pixels that may be read: the source rectangle within the image.
  const Int64 Lx = std::max<Int64>(0, std::min<Int64>(SrcX, Int64(SrcX) + SrcWidth));
  // Inclusive upper bound. Sums use 64 bits so that they cannot overflow, and minimum and maximum
  // allow a negative width, which mirrors: SrcX 10 with SrcWidth -10 reads columns 0 to 9.
  const Int64 Hx = std::min<Int64>(Image.Width, std::max<Int64>(SrcX, Int64(SrcX) + SrcWidth)) - 1;
  const Int64 Ly = std::max<Int64>(0, std::min<Int64>(SrcY, Int64(SrcY) + SrcHeight));
  const Int64 Hy = std::min<Int64>(Image.Height, std::max<Int64>(SrcY, Int64(SrcY) + SrcHeight)) - 1;
  if (Hx < Lx || Hy < Ly) return GpOk;
  // Source coordinates are affine in the device point.
  const double Ux = SrcWidth * E2y / Det, Uy = -SrcWidth * E2x / Det;
  // For a 100 by 50 source on an upright 200 by 50 target, Det is 10000 and Ux = 100 * 50 / 10000
  // = 0.5, half a source pixel for each device pixel.
  const double Vx = -SrcHeight * E1y / Det, Vy = SrcHeight * E1x / Det;
  const double U0 = SrcX - Ux * P0.X - Uy * P0.Y, V0 = SrcY - Vx * P0.X - Vy * P0.Y;

  const bool Key = Attributes && Attributes->KeyEnabled;
  const uint32_t KLo = Key ? Attributes->KeyLow : 0, KHi = Key ? Attributes->KeyHigh : 0;
  const uint32_t* Src = Image.Pixels.data();
  const size_t Stride = size_t(Image.Width);
  // Coordinates must already be clamped to the readable range. A pixel whose red, green and blue
  // all lie within the key's limits reads as fully transparent; alpha is not compared.
  const auto Fetch = [&](Int64 X, Int64 Y) -> uint32_t {
    const uint32_t C = Src[size_t(Y) * Stride + size_t(X)];
    if (Key) {
      bool Inside = true;
      for (int Shift = 0; Shift < 24 && Inside; Shift += 8) {
        const uint32_t V = (C >> Shift) & 0xFF;
        Inside = V >= ((KLo >> Shift) & 0xFF) && V <= ((KHi >> Shift) & 0xFF);
      }
      if (Inside) return 0;
    }
    return C;
  };
  const bool Nearest = Graphics.Interpolation == InterpolationModeNearestNeighbor;
  // Source positions step in 16.16 fixed point along a span.
  constexpr double One = 65536.0;
  // Rounding the step costs at most 1/131072 of a source pixel per device pixel, and each span
  // starts again from the exact position.
  const Int64 DU = std::llround(Ux * One), DV = std::llround(Vx * One);
  // C holds upper-left, upper-right, lower-left and lower-right. Wx and Wy run from 0 to 255, and
  // the four weights add up to 65536, so adding 32768 and shifting by 16 divides with rounding.
  const auto Blend4 = [](const uint32_t* C, uint32_t Wx, uint32_t Wy) -> uint32_t {
    const uint32_t Wt[4] = {(256 - Wx) * (256 - Wy), Wx * (256 - Wy), (256 - Wx) * Wy, Wx * Wy};
    // The AND has a top byte of 0xFF exactly when all four pixels are opaque, so plain weighting
    // of the colours is enough.
    if ((C[0] & C[1] & C[2] & C[3]) >> 24 == 0xFF) {
      uint32_t Out = 0xFF000000u;
      for (int Shift = 0; Shift < 24; Shift += 8) {
        const uint32_t Sum = ((C[0] >> Shift) & 0xFF) * Wt[0] + ((C[1] >> Shift) & 0xFF) * Wt[1] +
                             ((C[2] >> Shift) & 0xFF) * Wt[2] + ((C[3] >> Shift) & 0xFF) * Wt[3];
        Out |= ((Sum + 32768) >> 16) << Shift;
      }
      return Out;
    }
    // Weighted by alpha, so that transparent neighbours lend no colour.
    uint64_t A = 0, Ch[3] = {0, 0, 0};
    // An opaque red pixel and a transparent one at equal weight give A = 255 * 32768, hence alpha
    // 128, and red 255 after dividing by A. The result has straight alpha, as the pixel writer
    // expects.
    for (int K = 0; K < 4; ++K) {
      const uint64_t Wa = uint64_t(C[K] >> 24) * Wt[K];
      A += Wa;
      for (int Shift = 0, I = 0; Shift < 24; Shift += 8, ++I) Ch[I] += ((C[K] >> Shift) & 0xFF) * Wa;
    }
    if (A == 0) return 0;
    uint32_t Out = uint32_t((A + 32768) >> 16) << 24;
    for (int I = 0; I < 3; ++I) Out |= uint32_t(std::min<uint64_t>(255, (Ch[I] + A / 2) / A)) << (8 * I);
    return Out;
  };
  TPixelWriter W(*Target);
  for (const gdi::TBand& Band : Region.Bands)
    for (Integer Y = Band.Top; Y < Band.Bottom; ++Y) {
      W.BeginRow(Y);
      for (const gdi::TSpan& S : Band.Spans) {
        const double U = U0 + Ux * (S.X0 + 0.5) + Uy * (Y + 0.5);
        const double V = V0 + Vx * (S.X0 + 0.5) + Vy * (Y + 0.5);
        if (Nearest) {
          Int64 FU = std::llround(U * One), FV = std::llround(V * One);
          for (Integer X = S.X0; X < S.X1; ++X, FU += DU, FV += DV) {
            // The shift rounds down, so position 2.75 picks column 2. Clamping handles pixels on
            // the rim whose centre maps just outside the source rectangle.
            const Int64 Ix = std::clamp<Int64>(FU >> 16, Lx, Hx), Iy = std::clamp<Int64>(FV >> 16, Ly, Hy);
            W.Put(X, Fetch(Ix, Iy));
          }
          continue;
        }
        // Bilinear between the four nearest pixel centres, the edges held.
        Int64 FU = std::llround((U - 0.5) * One), FV = std::llround((V - 0.5) * One);
        // Source pixel centres lie at half positions, hence the 0.5 taken off above. Position 2.75
        // becomes 2.25: column 2 gets weight 192 of 256 and column 3 gets 64.
        for (Integer X = S.X0; X < S.X1; ++X, FU += DU, FV += DV) {
          const Int64 Bx = FU >> 16, By = FV >> 16;
          const uint32_t Wx = uint32_t(FU >> 8) & 0xFF, Wy = uint32_t(FV >> 8) & 0xFF;
          uint32_t C[4];
          // All four neighbours must be in range, so the upper tests are strict. A colour key
          // rules this path out because it reads pixels without going through Fetch.
          if (!Key && Bx >= Lx && Bx < Hx && By >= Ly && By < Hy) {
            const uint32_t* R0 = Src + size_t(By) * Stride + size_t(Bx);
            const uint32_t* R1 = R0 + Stride;
            C[0] = R0[0];
            C[1] = R0[1];
            C[2] = R1[0];
            C[3] = R1[1];
          } else {
            // Both neighbours are clamped separately, so past an edge they fall on the same pixel:
            // with Lx = 0, Bx = -1 reads column 0 twice. This also keeps pixels outside the source
            // rectangle from bleeding in.
            const Int64 X0 = std::clamp<Int64>(Bx, Lx, Hx), X1 = std::clamp<Int64>(Bx + 1, Lx, Hx);
            const Int64 Y0 = std::clamp<Int64>(By, Ly, Hy), Y1 = std::clamp<Int64>(By + 1, Ly, Hy);
            C[0] = Fetch(X0, Y0);
            C[1] = Fetch(X1, Y0);
            C[2] = Fetch(X0, Y1);
            C[3] = Fetch(X1, Y1);
          }
          W.Put(X, Blend4(C, Wx, Wy));
        }
      }
    }
  Dc->Touch(Region.Box());
  return GpOk;
}

}  // namespace gdiplus
