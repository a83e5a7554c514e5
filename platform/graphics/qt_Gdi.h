#pragma once
// Private to platform/graphics: the objects behind GDI handles, the device
// context's state and the rasteriser the drawing calls share.
#include "platform/graphics/Gdi.h"

#include <QFont>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace gdi {

// --- Regions: bands of rows sharing the same sorted, disjoint x-spans ------

struct TSpan {
  Integer X0, X1;  // [X0, X1)
  friend bool operator==(const TSpan&, const TSpan&) = default;
};
struct TBand {
  Integer Top, Bottom;  // [Top, Bottom)
  std::vector<TSpan> Spans;
};

class TRegionData {
public:
  std::vector<TBand> Bands;

  static TRegionData FromRect(const TRect& R);
  bool Empty() const { return Bands.empty(); }
  TRect Box() const;
  bool Contains(Integer X, Integer Y) const;
  bool IntersectsRect(const TRect& R) const;
  Integer Complexity() const;  // NULLREGION, SIMPLEREGION or COMPLEXREGION
  void Offset(Integer Dx, Integer Dy);
  std::vector<TRect> Rects() const;
  // The band holding row Y, or null; Hint speeds up scans in row order.
  const TBand* BandAt(Integer Y, size_t& Hint) const;
  friend bool operator==(const TRegionData& A, const TRegionData& B);
};
TRegionData CombineRegions(const TRegionData& A, const TRegionData& B, Integer Mode);

// Builds a region row by row (rows in increasing order, spans sorted and
// disjoint within a row); equal neighbouring rows merge into one band.
class TRegionBuilder {
public:
  void AddRow(Integer Y, const std::vector<TSpan>& Spans);
  // Appends the bands of a region lying below every row added so far.
  void AddRegion(const TRegionData& Region);
  TRegionData Take();

private:
  TRegionData FData;
};

// --- Geometry ---------------------------------------------------------------

struct TPointF {
  double X = 0, Y = 0;
};
struct TMatrix {  // x' = M11 x + M21 y + Dx, y' = M12 x + M22 y + Dy
  double M11 = 1, M12 = 0, M21 = 0, M22 = 1, Dx = 0, Dy = 0;
  TPointF Map(double X, double Y) const { return {M11 * X + M21 * Y + Dx, M12 * X + M22 * Y + Dy}; }
  bool IsScaleOnly() const { return M12 == 0 && M21 == 0; }
  TMatrix Then(const TMatrix& B) const;  // this first, then B
  bool Invert(TMatrix& Out) const;
};

// Row spans of a filled area, rows increasing.
struct TRowSpans {
  Integer Top = 0;
  std::vector<std::vector<TSpan>> Rows;
  TRegionData ToRegion() const;
};

// The scan conversion behind FillPolygons, on figures held anywhere: hands
// each row that holds pixels to Row, rows increasing, its spans sorted. The
// scratch keeps its room from call to call.
struct TPolygonView {
  const TPointF* Points = nullptr;
  size_t Count = 0;
};
struct TScanEdge {
  double X0, Y0, Slope;  // x at y = Y0; dx/dy
  Integer RowStart, RowEnd;
  int Dir;
};
// The pixel column a crossing at X rounds to (the centre rule: the first
// pixel whose centre lies at or beyond X): ceil(X - 0.5) within +-2e9,
// without the library's rounding call (a crowded row takes tens of
// thousands).
inline Integer CrossingColumn(double X) {
  const double V = X - 0.5;
  if (!(V > -2e9)) return -2000000000;
  if (!(V < 2e9)) return 2000000000;
  const int64_t T = static_cast<int64_t>(V);  // toward zero
  return static_cast<Integer>(T + (V > static_cast<double>(T) ? 1 : 0));
}
// Puts the crossings of one row in the order of their pixel columns
// (ColumnOf non-decreasing): the spans of a row depend on that order only,
// not on the order of crossings within one column. A row crossed thousands
// of times within the picture (boundaries crowded over one spot) is ordered
// by one counting pass over its columns, any other by a sort.
struct TColumnOrder {
  std::vector<Integer> Columns;
  std::vector<uint32_t> Counts;
};
template <class T, class ColumnOf>
void OrderByColumn(std::vector<T>& Xs, std::vector<T>& Spare, TColumnOrder& Scratch, ColumnOf Column) {
  const size_t N = Xs.size();
  if (N >= 64) {
    std::vector<Integer>& Cols = Scratch.Columns;
    Cols.resize(N);
    Integer Lo = Column(Xs[0]), Hi = Lo;
    for (size_t I = 0; I < N; ++I) {
      Cols[I] = Column(Xs[I]);
      Lo = std::min(Lo, Cols[I]);
      Hi = std::max(Hi, Cols[I]);
    }
    const int64_t Range = static_cast<int64_t>(Hi) - Lo + 1;
    if (Range <= static_cast<int64_t>(2 * N) + 1024) {
      std::vector<uint32_t>& C = Scratch.Counts;
      C.assign(static_cast<size_t>(Range) + 1, 0);
      for (size_t I = 0; I < N; ++I) ++C[static_cast<size_t>(Cols[I] - Lo) + 1];
      for (size_t K = 1; K < C.size(); ++K) C[K] += C[K - 1];
      Spare.resize(N);
      for (size_t I = 0; I < N; ++I) Spare[C[static_cast<size_t>(Cols[I] - Lo)]++] = Xs[I];
      Xs.swap(Spare);
      return;
    }
  }
  std::sort(Xs.begin(), Xs.end(), [&](const T& A, const T& B) { return Column(A) < Column(B); });
}

struct TScanScratch {
  std::vector<TScanEdge> Edges;
  std::vector<const TScanEdge*> Active;
  std::vector<std::pair<double, int>> Xs, Spare;
  TColumnOrder Order;
  std::vector<TSpan> Spans;
};
void ScanPolygons(const TPolygonView* Polygons, size_t Count, bool Winding, const TRect& Bounds,
                  TScanScratch& Scratch, const std::function<void(Integer Row, const std::vector<TSpan>& Spans)>& Row);
// Fills polygons (device units, a pixel's centre at +0.5) with the centre
// rule, limited to the rows and columns of Bounds.
void FillPolygons(const std::vector<std::vector<TPointF>>& Polygons, bool Winding,
                  const TRect& Bounds, TRegionBuilder& Out);
// The pixels that an odd number of the polygons hold, each polygon filled by
// the winding rule: their regions combined by exclusive-or, in one scan.
// Step, when given, is called about every 65,536 crossings.
TRegionData ParityOfWindingPolygons(const TPolygonView* Polygons, size_t Count, const TRect& Bounds,
                                    const std::function<void()>& Step = {});
// The same for areas of several figures each: figure F belongs to area
// Areas[F], which is filled by the winding rule or, where Alternate says
// so, by the alternate rule (Areas nullptr: each figure an area of its own,
// by the winding rule).
TRegionData ParityOfAreas(const TPolygonView* Figures, const uint32_t* Areas, size_t Count,
                          const std::vector<bool>& Alternate, const TRect& Bounds,
                          const std::function<void()>& Step = {});
// Counts the spans and crossings region operations handle (RegionWorkCount).
void AddRegionWork(Int64 Units);
// The pixels of an ellipse or rounded rectangle inscribed in the pixel box
// [L, R) x [T, B) (corner sizes 0: a rectangle; corner = box: an ellipse).
void RoundRectRows(Integer L, Integer T, Integer R, Integer B, Integer CornerW, Integer CornerH,
                   const TRect& Bounds, TRowSpans& Out);

// --- Objects behind handles -------------------------------------------------

enum class TObjKind { Pen, ExtPen, Brush, Font, Region, Bitmap, Palette, Dc };

class TGdiObject {
public:
  explicit TGdiObject(TObjKind Kind) : Kind(Kind) {}
  virtual ~TGdiObject() = default;
  TObjKind Kind;
  bool Stock = false;
  Integer Selections = 0;  // DCs that have it selected
};

struct TPenObject : TGdiObject {
  TPenObject() : TGdiObject(TObjKind::Pen) {}
  Cardinal Style = PS_SOLID;  // includes type, end cap and join
  Integer Width = 0;
  COLORREF Color = 0;
  bool DcPen = false;
  Cardinal BrushStyle = BS_SOLID;
  std::vector<Cardinal> UserStyle;
};

struct TBrushObject : TGdiObject {
  TBrushObject() : TGdiObject(TObjKind::Brush) {}
  Cardinal Style = BS_SOLID;
  COLORREF Color = 0;
  Integer Hatch = 0;
  bool DcBrush = false;
  std::shared_ptr<TDibImage> Pattern;  // a copy, so the bitmap may be deleted
  bool MonoPattern = false;            // 1-bit: text colour for 0, background for 1
};

struct TFontObject : TGdiObject {
  TFontObject() : TGdiObject(TObjKind::Font) {}
  LOGFONTW Log;
  // Resolved on first use.
  bool Resolved = false;
  QFont Font;
  bool Symbol = false;  // the "Symbol" face: Latin letters draw as Greek
  double Ascent = 0, Descent = 0;
  Integer TmHeight = 0, TmAscent = 0, TmDescent = 0, TmInternalLeading = 0,
          TmExternalLeading = 0, TmAveCharWidth = 0, TmMaxCharWidth = 0;
  void Resolve();
  // Advance of one code point in whole pixels.
  Integer Advance(char32_t C);
  std::vector<std::pair<char32_t, Integer>> AdvanceCache;
};

struct TRegionObject : TGdiObject {
  TRegionObject() : TGdiObject(TObjKind::Region) {}
  TRegionData Data;
};

struct TBitmapObject : TGdiObject {
  TBitmapObject() : TGdiObject(TObjKind::Bitmap) {}
  std::shared_ptr<TDibImage> Image;
  bool DibSection = false;
  bool TopDown = false;  // a DIB section made with a negative height
  class TDc* SelectedInto = nullptr;
};

struct TPaletteObject : TGdiObject {
  TPaletteObject() : TGdiObject(TObjKind::Palette) {}
  std::vector<PALETTEENTRY> Entries;
};

// --- Device contexts --------------------------------------------------------

// Logical units per inch of a fixed metric mapping mode; 0 for the others.
inline Integer MetricUnitsPerInch(Integer MapMode) {
  switch (MapMode) {
    case MM_LOMETRIC: return 254;
    case MM_HIMETRIC: return 2540;
    case MM_LOENGLISH: return 100;
    case MM_HIENGLISH: return 1000;
    case MM_TWIPS: return 1440;
    default: return 0;
  }
}

struct TRectF;

struct TPathData {
  // Device units; each figure is points with PT_* types.
  std::vector<TPointF> Points;
  std::vector<Byte> Types;
  bool Closed = false;  // EndPath called
  void MoveTo(TPointF P);
  void LineTo(TPointF P);
  void BezierTo(TPointF C1, TPointF C2, TPointF P);
  void CloseFigure();
  void AddQtPath(const QPainterPath& Path);
  QPainterPath ToQtPath(bool Winding) const;
  // The figures as polylines; with Shown, a curve's pieces that lie off it
  // are their control polygons (see FlattenCubic).
  std::vector<std::vector<TPointF>> Flatten(std::vector<bool>* ClosedFlags, const TRectF* Shown = nullptr) const;
};

struct TDcState {
  HGDIOBJ Pen = nullptr, Brush = nullptr, Font = nullptr, Palette = nullptr;
  COLORREF TextColor = 0, BkColor = 0xFFFFFF;
  Integer BkMode = OPAQUE, Rop2 = R2_COPYPEN, PolyFillMode = ALTERNATE,
          StretchMode = BLACKONWHITE, ArcDirection = AD_COUNTERCLOCKWISE, CharExtra = 0,
          GraphicsMode = GM_COMPATIBLE, MapMode = MM_TEXT;
  Cardinal TextAlign = 0;
  TPoint BrushOrg, CurPos;
  COLORREF DcBrushColor = 0xFFFFFF, DcPenColor = 0;
  TMatrix World;
  TPoint WindowOrg, ViewportOrg;
  TSize WindowExt{1, 1}, ViewportExt{1, 1};
  std::shared_ptr<const TRegionData> Clip;  // device units; null: none
  double MiterLimit = 10;
};

class TDc : public TGdiObject {
public:
  TDc() : TGdiObject(TObjKind::Dc) {}
  ~TDc() override;
  TGdiSurface* Surface = nullptr;
  std::unique_ptr<TGdiSurface> OwnedSurface;
  bool Memory = false;
  HBITMAP Bitmap = nullptr;  // selected bitmap of a memory DC
  TDcState S;
  std::vector<TDcState> Saved;
  TGdiRecorder* Recorder = nullptr;
  bool InPath = false;
  TPathData Path;
  HDC Handle = nullptr;

  // Logical -> device transform (world, then page), kept up to date.
  TMatrix Xf;
  bool XfIdentity = true;
  void UpdateTransform();
  TPointF ToDevice(double X, double Y) const { return XfIdentity ? TPointF{X, Y} : Xf.Map(X, Y); }
  TPoint ToDevicePoint(Integer X, Integer Y) const;

  TDibImage* Image() { return Surface ? Surface->Image() : nullptr; }
  // Visible area: clip region within the image, rebuilt when either changes.
  const TRegionData& Visible();
  void InvalidateVisible() { FVisibleValid = false; }
  void Touch(const TRect& DeviceArea);
  // Area painted by the current call, reported to the surface when it ends.
  TRect Dirty{0, 0, 0, 0};
  bool HasDirty = false;
  size_t VisibleHint = 0;
  void AddDirty(Integer Y, Integer X0, Integer X1);
  void FlushDirty();

  TPenObject* Pen();
  TBrushObject* Brush();
  TFontObject* Font();

private:
  TRegionData FVisible;
  bool FVisibleValid = false;
  Integer FVisibleW = -1, FVisibleH = -1;
  const void* FVisibleImage = nullptr;
};

// Drawing looks up the DC, its bitmap, pen and brush in turn for every
// primitive; this cache, indexed by the handle's serial number, answers those
// inline. Handles are never reused, so an entry whose key matches is exact;
// the handle table fills and clears the entries.
struct THandleCacheEntry {
  uintptr_t Key = 0;
  TGdiObject* Object = nullptr;
};
constexpr size_t HandleCacheSize = 64;
inline size_t HandleCacheSlot(uintptr_t Key) { return (Key >> 4) % HandleCacheSize; }
extern THandleCacheEntry HandleCache[HandleCacheSize];
TGdiObject* LookupInTable(uintptr_t Key);

// Looking handles up; null for an unknown or deleted handle or another kind.
inline TGdiObject* Lookup(const void* Handle) {
  const uintptr_t Key = reinterpret_cast<uintptr_t>(Handle);
  const THandleCacheEntry& C = HandleCache[HandleCacheSlot(Key)];
  if (C.Key == Key && Key != 0) return C.Object;
  return LookupInTable(Key);
}
TDc* LookupDc(HDC Dc);
template <class T>
T* LookupAs(HGDIOBJ Handle, TObjKind Kind) {
  TGdiObject* O = Lookup(Handle);
  return O && O->Kind == Kind ? static_cast<T*>(O) : nullptr;
}
HGDIOBJ AddObject(std::unique_ptr<TGdiObject> Object);
void SelectInto(TDc& Dc, HGDIOBJ Object);  // without recording
void Record(TDc& Dc, const TGdiCall& Call);
inline bool Recording(const TDc& Dc) { return Dc.Recorder != nullptr; }

// The nearest whole number, halves away from zero (std::llround and
// std::round), inline for the drawing loops; values far out and NaN go
// through the library.
inline Int64 RoundToInt64(double V) {
  if (V > -4.0e18 && V < 4.0e18) {
    const Int64 T = static_cast<Int64>(V);  // toward zero; V - T is exact
    const double F = V - static_cast<double>(T);
    return T + Int64(F >= 0.5) - Int64(F <= -0.5);
  }
  return std::llround(V);
}
inline double RoundWhole(double V) {
  return V > -4.0e15 && V < 4.0e15 ? static_cast<double>(RoundToInt64(V)) : std::round(V);
}

// Resolves palette-index and other marked colours to plain RGB.
COLORREF ResolveColor(COLORREF Color);
// 0x00RRGGBB (pixel order) <-> 0x00BBGGRR.
inline Cardinal SwapRB(Cardinal C) {
  return ((C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF);
}
// The 16 binary raster operations on 24-bit colours.
inline Cardinal ApplyRop2(Integer Rop, Cardinal Pen, Cardinal Dest) {
  const Cardinal Code = static_cast<Cardinal>(Rop - 1) & 15;
  Cardinal R = 0;
  if (Code & 1) R |= ~Pen & ~Dest;
  if (Code & 2) R |= ~Pen & Dest;
  if (Code & 4) R |= Pen & ~Dest;
  if (Code & 8) R |= Pen & Dest;
  return R & 0xFFFFFF;
}
// A ternary raster operation on 24-bit colours.
inline Cardinal ApplyRop3(Cardinal Rop, Cardinal P, Cardinal S, Cardinal D) {
  const Cardinal Code = (Rop >> 16) & 0xFF;
  Cardinal R = 0;
  for (Cardinal I = 0; I < 8; ++I)
    if (Code & (1u << I))
      R |= ((I & 4) ? P : ~P) & ((I & 2) ? S : ~S) & ((I & 1) ? D : ~D);
  return R & 0xFFFFFF;
}

// --- Painting ---------------------------------------------------------------

// What a span is painted with: a solid colour or a brush pattern, through a
// binary raster operation.
struct TInk {
  bool None = false;       // a null brush or pen
  bool Solid = true;
  COLORREF Color = 0;      // 0x00BBGGRR
  Integer Rop = R2_COPYPEN;
  // Patterns (hatches and pattern brushes), tiled from the brush origin.
  const TDibImage* Pattern = nullptr;
  bool Mono = false;       // 1-bit pattern or hatch: colours below
  COLORREF Fore = 0, Back = 0xFFFFFF;
  bool Transparent = false;  // hatch in transparent mode: 0 bits are skipped
  Byte Hatch[8] = {};
  bool IsHatch = false;
  TPoint Origin;
  // Colour at device (X, Y); false where nothing is painted.
  bool ColorAt(Integer X, Integer Y, COLORREF& C) const;
};
TInk BrushInk(TDc& Dc, TBrushObject* Brush);
TInk PenInk(TDc& Dc, TPenObject* Pen);

// Paints a span of one row of the image with the ink, unclipped.
void PaintRaw(TDibImage& Img, Integer Y, Integer X0, Integer X1, const TInk& Ink);

// Paints one span (device units) clipped to the DC's visible area.
void PaintSpan(TDc& Dc, Integer Y, Integer X0, Integer X1, const TInk& Ink);
void PaintRegion(TDc& Dc, const TRegionData& Region, const TInk& Ink);
void PaintPixel(TDc& Dc, Integer X, Integer Y, const TInk& Ink);

// Thin (one-pixel) polyline in device units; the last point is left out
// unless IncludeLast. Style state carries across calls of one figure.
struct TLineStyle {
  std::vector<Integer> Pattern;  // on, off, on, off ... lengths in pixels; empty: solid
  Integer Position = 0;
};
void ThinLine(TDc& Dc, Int64 X0, Int64 Y0, Int64 X1, Int64 Y1, const TInk& Ink,
              TLineStyle& Style, const TInk* GapInk, bool IncludeLast);
TLineStyle CosmeticStyle(const TPenObject* Pen);

// Strokes polylines with the DC's pen (thin or wide), device units.
void StrokePolylines(TDc& Dc, const std::vector<std::vector<TPointF>>& Lines,
                     const std::vector<bool>& Closed);
// Device width of the pen (0 or 1: a thin line).
double PenDeviceWidth(TDc& Dc, const TPenObject* Pen);
// The area a wide pen covers along the polylines.
void WidePenArea(TDc& Dc, const TPenObject* Pen, const std::vector<std::vector<TPointF>>& Lines,
                 const std::vector<bool>& Closed, TRegionBuilder& Out);
QPainterPath WidenQtPath(TDc& Dc, const TPenObject* Pen, const QPainterPath& Path);
// The area of a thin pen along the polylines (for subtracting from fills).
// A rectangle in device units with fractional sides.
struct TRectF {
  double L = 0, T = 0, R = 0, B = 0;
  static TRectF Around(const TRect& Box, double Margin) {
    return {Box.Left - Margin, Box.Top - Margin, Box.Right + Margin, Box.Bottom + Margin};
  }
};
// Appends the points of the cubic curve from P0 (not appended) by P1 and
// P2 to P3, a step of some two pixels. With Shown (device units, widened
// by the pen), a piece of the curve whose control points all lie off one
// side of it is its control polygon, off it as the curve is, and a piece
// longer than 2,000 steps is halved until it is not, or lies off it: a
// curve as long as the coordinates reach costs what can be seen of it.
void FlattenCubic(TPointF P0, TPointF P1, TPointF P2, TPointF P3, const TRectF* Shown, std::vector<TPointF>& Out);
// Polylines cut to a working area; Start is the length of the original
// figure before each piece (for the style phase).
struct TClippedLines {
  std::vector<std::vector<TPointF>> Lines;
  std::vector<bool> Closed;
  std::vector<double> Start;
};
// Extra room around the device kept when shapes are cut to a working area.
constexpr double FarMargin = 1 << 14;
// Cuts the polylines to Box; false (and Out untouched) when all points lie
// in it already. Lengths are Chebyshev ones for thin lines.
bool ClipToWorkArea(const std::vector<std::vector<TPointF>>& Lines, const std::vector<bool>& Closed, const TRectF& Box,
                    bool Chebyshev, TClippedLines& Out);
TRegionData ThinPenArea(const std::vector<std::vector<TPointF>>& Lines,
                        const std::vector<bool>& Closed, const TRect& Bounds);
// Fills a filled shape and then its outline so that every pixel is painted once.
void FillAndStroke(TDc& Dc, const TRegionData& Fill, const std::vector<std::vector<TPointF>>& Outline,
                   const std::vector<bool>& Closed);
TRect DeviceBounds(TDc& Dc);  // the visible box, for limiting rasterisation

// Plain polygon fills (a solid brush and no outline, on a DC with pixels,
// neither in a path nor recording) gathered and painted at once. The rows of
// the image are shared out among worker threads, each of which paints every
// gathered fill, in order, within its own rows: the pixels are those the
// fills give one PolyPolygon call after another, whatever the number of
// threads. A map replays millions of such fills.
class TFillBatch {
public:
  explicit TFillBatch(HDC Dc) : FDc(Dc) {}
  // Whether PolyPolygon on the DC would now only fill, with a solid brush.
  bool Plain();
  // Gathers PolyPolygon(Dc, Points, Counts, Figures) on a plain DC (nothing,
  // as that call draws nothing, when a figure has fewer than two points).
  // What was gathered is painted first when the DC's transform, visible
  // area or image has changed since, or when the batch is full.
  void Add(const TPoint* Points, const Integer* Counts, Integer Figures);
  // Paints what was gathered, and empties the batch.
  void Paint();
  bool Empty() const { return FItems.empty(); }
  // Asked on the calling thread between bands of rows of a large batch,
  // with the share of the batch painted (0 .. 1): true stops the painting,
  // and the batch paints nothing more from then on (Stopped).
  void SetStop(std::function<bool(double Share)> Value) { FStop = std::move(Value); }
  bool Stopped() const { return FStopped; }

private:
  struct TItem {
    size_t FirstPoint, FirstCount;
    Integer Figures;
    COLORREF Color;
    Integer Rop;
    bool Winding;
    double Top, Bottom;  // device rows reached, widened
  };
  HDC FDc;
  std::vector<TItem> FItems;
  std::vector<TPoint> FPoints;
  std::vector<Integer> FCounts;
  TMatrix FXf;
  bool FIdentity = true;
  TDibImage* FImage = nullptr;
  TRegionData FVisible;
  std::function<bool(double Share)> FStop;
  bool FStopped = false;
};

// Combines a device region with the DC's clip (RGN_AND ... RGN_COPY).
Integer CombineClipRegion(TDc& Dc, const TRegionData& Region, Integer Mode);

// Clip paths taken from a DC for one combination: each path is an area of
// its figures (device units), filled by the DC's fill mode of its moment.
struct TGatheredClipPaths {
  std::vector<TPointF> Points;
  std::vector<size_t> FigureSizes;
  std::vector<uint32_t> FigureAreas;
  std::vector<bool> Alternate;  // one an area
  bool Replace = false;         // the first came with RGN_COPY
  bool Any = false;
  TRect Box{0, 0, 0, 0};  // where the areas are scanned
};
// Takes the DC's finished path as SelectClipPath(Dc, Mode) would take it
// into the clip, into Paths instead: true for RGN_XOR and RGN_COPY on a DC
// that does not record (the caller then calls SelectGatheredClipPaths before
// anything else reads or changes the clip); false for the rest, which the
// caller hands to SelectClipPath.
bool GatherClipPath(HDC Dc, Integer Mode, TGatheredClipPaths& Paths);
// Gives the DC the clip that SelectClipPath gave for each gathered path in
// turn (exclusive-or is associative): the parity of their areas, made in
// one scan, combined once. Paths is emptied.
void SelectGatheredClipPaths(HDC Dc, TGatheredClipPaths& Paths);

// An image from a DIB's header, colour table and bits (BI_RGB, BI_BITFIELDS,
// BI_RLE8, BI_RLE4); every size is checked against Size. Null with Error set
// when the data is not a usable bitmap.
std::shared_ptr<TDibImage> ImageFromDib(const BITMAPINFOHEADER& Header, const std::vector<RGBQUAD>& Colors,
                                        const Byte* Bits, size_t Size, std::string& Error);
// Copies (stretching) Src's pixels [Sx, Sx + Sw) x [Sy, Sy + Sh) to the device
// box [X, X + W) x [Y, Y + H) of Dest through a ternary raster operation. A
// negative W or H mirrors. SrcBk decides colour-to-monochrome transfers;
// Transparent, when given, is a source colour left out.
void BlitImage(TDc& Dest, Int64 X, Int64 Y, Int64 W, Int64 H, const TDibImage& Src, Int64 Sx, Int64 Sy, Int64 Sw,
               Int64 Sh, Cardinal Rop, COLORREF SrcBk, const COLORREF* Transparent);

// Text drawing into the path (glyph outlines), from the text unit.
void AddTextToPath(TDc& Dc, Integer X, Integer Y, std::u16string_view Text, const Integer* Dx);

// The Qt application that fonts need; created on first use when the program
// has none yet.
void EnsureGuiApplication();

std::u16string Utf8ToUtf16(std::string_view S);
std::string Utf16ToUtf8(std::u16string_view S);

}  // namespace gdi
