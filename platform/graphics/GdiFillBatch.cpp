// Plain polygon fills gathered and painted row band by row band on worker
// threads (see TFillBatch in qt_Gdi.h).
#include "platform/classes/Workers.h"
#include "platform/graphics/PolygonFillBatch.h"
#include "platform/graphics/qt_Gdi.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>

namespace gdi {

namespace {

// Points a batch holds before it is painted (16 MB, reused by the next).
constexpr size_t BatchPoints = size_t{1} << 21;
// Below this many points the fills are painted on the calling thread.
constexpr size_t ThreadedPoints = 20000;
constexpr Integer ItemsABlock = 4096;
// Rows of a band when a large batch may be stopped between bands: a stop is
// seen after about this many rows' work on each thread.
constexpr Integer StopBandRows = 16;

// Thrown by the step between bands when the batch is told to stop.
struct TBatchStopped {};

bool SameMatrix(const TMatrix& A, const TMatrix& B) {
  return A.M11 == B.M11 && A.M12 == B.M12 && A.M21 == B.M21 && A.M22 == B.M22 && A.Dx == B.Dx && A.Dy == B.Dy;
}

}  // namespace

bool TFillBatch::Plain() {
  TDc* D = LookupDc(FDc);
  if (!D || D->InPath || Recording(*D) || !D->Image()) return false;
  if (!PenInk(*D, D->Pen()).None) return false;
  const TInk Ink = BrushInk(*D, D->Brush());
  return !Ink.None && Ink.Solid && !Ink.Pattern && !Ink.IsHatch;
}

void TFillBatch::Add(const TPoint* Points, const Integer* Counts, Integer Figures) {
  TDc* D = LookupDc(FDc);
  if (FStopped || !D || Figures <= 0 || !Points || !Counts) return;
  size_t Total = 0;
  for (Integer I = 0; I < Figures; ++I) {
    if (Counts[I] < 2) return;  // PolyPolygon refuses the call
    Total += static_cast<size_t>(Counts[I]);
  }
  const TInk Ink = BrushInk(*D, D->Brush());
  const TRegionData& Visible = D->Visible();
  if (!FItems.empty() && (D->Image() != FImage || D->XfIdentity != FIdentity || !SameMatrix(D->Xf, FXf) ||
                          !(Visible == FVisible) || FPoints.size() + Total > BatchPoints))
    Paint();
  if (FItems.empty()) {
    FImage = D->Image();
    FIdentity = D->XfIdentity;
    FXf = D->Xf;
    FVisible = Visible;
  }
  // The rows the fill may reach, from the corners of its box (an affine
  // map takes its extremes there), widened against rounding.
  Integer X0 = Points[0].X, X1 = X0, Y0 = Points[0].Y, Y1 = Y0;
  for (size_t I = 1; I < Total; ++I) {
    X0 = std::min(X0, Points[I].X), X1 = std::max(X1, Points[I].X);
    Y0 = std::min(Y0, Points[I].Y), Y1 = std::max(Y1, Points[I].Y);
  }
  double Top = HUGE_VAL, Bottom = -HUGE_VAL;
  for (const TPoint& C : {TPoint{X0, Y0}, TPoint{X1, Y0}, TPoint{X0, Y1}, TPoint{X1, Y1}}) {
    const double Y = FIdentity ? C.Y : FXf.Map(C.X, C.Y).Y;
    Top = std::min(Top, Y);
    Bottom = std::max(Bottom, Y);
  }
  FItems.push_back({FPoints.size(), FCounts.size(), Figures, Ink.Color, Ink.Rop, D->S.PolyFillMode == WINDING,
                    std::floor(Top) - 2, std::ceil(Bottom) + 2});
  FPoints.insert(FPoints.end(), Points, Points + Total);
  FCounts.insert(FCounts.end(), Counts, Counts + Figures);
}

void TFillBatch::Paint() {
  if (FItems.empty()) return;
  struct TEmpty {
    TFillBatch& B;
    ~TEmpty() {
      B.FItems.clear();
      B.FPoints.clear();
      B.FCounts.clear();
    }
  } Emptied{*this};
  TDc* D = LookupDc(FDc);
  // The DC or its image gone: nothing is left to paint on.
  if (FStopped || !D || D->Image() != FImage || !FImage) return;
  const TRect Box = FVisible.Box();
  if (Box.Right <= Box.Left || Box.Bottom <= Box.Top) return;
  const unsigned Workers = FPoints.size() < ThreadedPoints ? 1 : MachineWorkers();
  // A batch large enough to take a while (many edges across many rows) is
  // asked between bands whether to stop; smaller ones are asked by the
  // caller between them.
  const bool Asking = FStop && FPoints.size() >= ThreadedPoints;

  const auto Items = static_cast<Integer>(FItems.size());
  // Bands of rows, each painted by one thread with every fill in order.
  TDibImage& Img = *FImage;
  const Integer Rows = Box.Bottom - Box.Top;
  Integer Bands = std::clamp<Integer>(static_cast<Integer>(4 * Workers), 1, std::max<Integer>(1, Rows / 8));
  if (Asking) Bands = std::max(Bands, Rows / StopBandRows);
  const Integer BandRows = (Rows + Bands - 1) / Bands;
  struct TWorkerState {
    TScanScratch Scan;
    std::vector<TPolygonView> Views;
    std::vector<TPointF> Device;
    bool HasDirty = false;
    TRect Dirty{0, 0, 0, 0};
  };
  std::vector<TWorkerState> State(Workers);
  TBlockStep Step;
  if (Asking)
    Step = [&](Integer Band) {
      if (Band > 0 && FStop(static_cast<double>(Band) / Bands)) throw TBatchStopped();
    };
  try {
    RunBlocks(Bands, Workers, [&](Integer Band, unsigned W) {
      TWorkerState& S = State[W];
      const TRect Strip{Box.Left, Box.Top + Band * BandRows, Box.Right,
                        std::min(Box.Bottom, Box.Top + (Band + 1) * BandRows)};
      if (Strip.Top >= Strip.Bottom) return;
      size_t Hint = 0;
      TInk Ink;
      Integer DirtyTop = Strip.Bottom, DirtyBottom = Strip.Top, DirtyLeft = Box.Right, DirtyRight = Box.Left;
      const auto PaintRow = [&](Integer Y, const std::vector<TSpan>& Spans) {
        const TBand* B = FVisible.BandAt(Y, Hint);
        if (!B) return;
        for (const TSpan& F : Spans)
          for (const TSpan& C : B->Spans) {
            const Integer X0 = std::max(F.X0, C.X0), X1 = std::min(F.X1, C.X1);
            if (X0 >= X1) continue;
            PaintRaw(Img, Y, X0, X1, Ink);
            DirtyTop = std::min(DirtyTop, Y);
            DirtyBottom = std::max(DirtyBottom, Y + 1);
            DirtyLeft = std::min(DirtyLeft, X0);
            DirtyRight = std::max(DirtyRight, X1);
          }
      };
      for (Integer I = 0; I < Items; ++I) {
        const TItem& It = FItems[static_cast<size_t>(I)];
        if (It.Bottom < Strip.Top || It.Top > Strip.Bottom) continue;
        // The points to device units, as the call maps them.
        const size_t Last = I + 1 < Items ? FItems[static_cast<size_t>(I) + 1].FirstPoint : FPoints.size();
        S.Device.resize(Last - It.FirstPoint);
        for (size_t P = It.FirstPoint; P < Last; ++P)
          S.Device[P - It.FirstPoint] =
              FIdentity ? TPointF{static_cast<double>(FPoints[P].X), static_cast<double>(FPoints[P].Y)}
                        : FXf.Map(FPoints[P].X, FPoints[P].Y);
        S.Views.clear();
        size_t At = 0;
        for (Integer F = 0; F < It.Figures; ++F) {
          const auto N = static_cast<size_t>(FCounts[It.FirstCount + static_cast<size_t>(F)]);
          S.Views.push_back({S.Device.data() + At, N});
          At += N;
        }
        Ink.Color = It.Color;
        Ink.Rop = It.Rop;
        ScanPolygons(S.Views.data(), S.Views.size(), It.Winding, Strip, S.Scan, PaintRow);
      }
      if (DirtyTop < DirtyBottom) {
        const TRect R{DirtyLeft, DirtyTop, DirtyRight, DirtyBottom};
        S.Dirty = S.HasDirty ? TRect{std::min(S.Dirty.Left, R.Left), std::min(S.Dirty.Top, R.Top),
                                     std::max(S.Dirty.Right, R.Right), std::max(S.Dirty.Bottom, R.Bottom)}
                             : R;
        S.HasDirty = true;
      }
    }, Step);
  } catch (const TBatchStopped&) {
    // The bands done stay painted.
    FStopped = true;
  }
  for (const TWorkerState& S : State)
    if (S.HasDirty) {
      D->AddDirty(S.Dirty.Top, S.Dirty.Left, S.Dirty.Right);
      D->AddDirty(S.Dirty.Bottom - 1, S.Dirty.Left, S.Dirty.Right);
    }
  D->FlushDirty();
}

// What a band raster paints on and with: the DC's image and visible area,
// the levels and the inks of the bands.
struct TBandRasterState {
  TDibImage* Image = nullptr;
  TRegionData Visible;
  TRect Box{0, 0, 0, 0};   // the visible area's box
  bool OneRect = false;    // the visible area is its box
  std::vector<double> Levels;
  std::vector<TInk> Inks;
  // The rows and columns painted, for the DC's report of what changed.
  std::atomic<Integer> Top{INT_MAX}, Bottom{INT_MIN}, Left{INT_MAX}, Right{INT_MIN};
};

namespace {

// As the scan conversion of the polygon fills rounds a row or column.
Integer CeilClamp(double V) {
  if (!(V > -2e9)) return -2000000000;
  if (!(V < 2e9)) return 2000000000;
  return static_cast<Integer>(std::ceil(V));
}

void AtomicMin(std::atomic<Integer>& A, Integer V) {
  Integer Was = A.load(std::memory_order_relaxed);
  while (V < Was && !A.compare_exchange_weak(Was, V, std::memory_order_relaxed)) {
  }
}

void AtomicMax(std::atomic<Integer>& A, Integer V) {
  Integer Was = A.load(std::memory_order_relaxed);
  while (V > Was && !A.compare_exchange_weak(Was, V, std::memory_order_relaxed)) {
  }
}

}  // namespace

}  // namespace gdi

bool PixelMapOfDc(HDC Dc, TUnitsToPixels& Map) {
  gdi::TDc* D = gdi::LookupDc(Dc);
  if (!D || D->InPath || gdi::Recording(*D) || !D->Image()) return false;
  if (D->XfIdentity) {
    Map = TUnitsToPixels{};
  } else {
    const gdi::TMatrix& M = D->Xf;
    Map = TUnitsToPixels{M.M11, M.M12, M.M21, M.M22, M.Dx, M.Dy};
  }
  return true;
}

TBandRaster::TBandRaster(HDC Dc, const double* Levels, size_t LevelCount, const COLORREF* Colors,
                         size_t ColorCount)
    : FDc(Dc) {
  using namespace gdi;
  TDc* D = LookupDc(Dc);
  if (!D || ColorCount == 0 || !Colors || (LevelCount > 0 && !Levels) || !PixelMapOfDc(Dc, FMap)) return;
  TDibImage* Img = D->Image();
  // Below eight bits a byte holds several pixels: threads could not paint
  // side by side.
  if (Img->BitCount < 8 || D->S.Rop2 != R2_COPYPEN) return;
  auto S = std::make_unique<TBandRasterState>();
  S->Image = Img;
  S->Visible = D->Visible();
  S->Box = S->Visible.Box();
  if (S->Box.Right <= S->Box.Left || S->Box.Bottom <= S->Box.Top) return;
  S->OneRect = S->Visible.Bands.size() == 1 && S->Visible.Bands[0].Spans.size() == 1;
  S->Levels.assign(Levels, Levels + LevelCount);
  for (size_t I = 0; I < ColorCount; ++I) {
    TInk Ink;
    Ink.Color = ResolveColor(Colors[I]);
    S->Inks.push_back(Ink);
  }
  FState = std::move(S);
}

TBandRaster::~TBandRaster() {
  if (!FState) return;
  const Integer Top = FState->Top.load(), Bottom = FState->Bottom.load();
  if (Top >= Bottom) return;
  gdi::TDc* D = gdi::LookupDc(FDc);
  if (!D || D->Image() != FState->Image) return;
  const Integer Left = FState->Left.load(), Right = FState->Right.load();
  D->AddDirty(Top, Left, Right);
  D->AddDirty(Bottom - 1, Left, Right);
  D->FlushDirty();
}

void TBandRaster::Paint(const double* X, const double* Y, const double* V) const {
  using namespace gdi;
  if (!FState) return;
  TBandRasterState& S = *FState;
  // The edges as the polygon scan makes them: from the upper end, the rows
  // whose centre line y + 0.5 lies in [upper, lower).
  struct TEdge {
    double X0, Y0, Slope;
    Integer RowStart, RowEnd;
  } Edges[3];
  int N = 0;
  Integer First = INT_MAX, Last = INT_MIN;
  for (int I = 0; I < 3; ++I) {
    const int J = I == 2 ? 0 : I + 1;
    double Ax = X[I], Ay = Y[I], Bx = X[J], By = Y[J];
    if (Ay == By || !std::isfinite(Ay) || !std::isfinite(By) || !std::isfinite(Ax) || !std::isfinite(Bx)) continue;
    if (Ay > By) std::swap(Ax, Bx), std::swap(Ay, By);
    TEdge E{Ax, Ay, (Bx - Ax) / (By - Ay), CeilClamp(Ay - 0.5), CeilClamp(By - 0.5)};
    E.RowStart = std::max(E.RowStart, S.Box.Top);
    E.RowEnd = std::min(E.RowEnd, S.Box.Bottom);
    if (E.RowStart >= E.RowEnd) continue;
    First = std::min(First, E.RowStart);
    Last = std::max(Last, E.RowEnd);
    Edges[N++] = E;
  }
  if (N < 2) return;
  // The value's plane over the triangle; each pixel takes it at its centre,
  // held within the corners' values.
  const double D = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
  if (!(D != 0) || !std::isfinite(D)) return;
  const double Gx = ((V[1] - V[0]) * (Y[2] - Y[0]) - (V[2] - V[0]) * (Y[1] - Y[0])) / D;
  const double Gy = ((V[2] - V[0]) * (X[1] - X[0]) - (V[1] - V[0]) * (X[2] - X[0])) / D;
  const double Lo = std::min({V[0], V[1], V[2]}), Hi = std::max({V[0], V[1], V[2]});
  const auto LastInk = static_cast<ptrdiff_t>(S.Inks.size()) - 1;
  const auto InkOf = [&](double Value) {
    const ptrdiff_t B = std::lower_bound(S.Levels.begin(), S.Levels.end(), Value) - S.Levels.begin();
    return std::min(B, LastInk);
  };
  const ptrdiff_t InkLo = InkOf(Lo), InkHi = InkOf(Hi);
  TDibImage& Img = *S.Image;
  size_t Hint = 0;
  Integer Top = INT_MAX, Bottom = INT_MIN, Left = INT_MAX, Right = INT_MIN;
  const auto PaintSpan = [&](Integer Row, Integer X0, Integer X1) {
    if (X0 >= X1) return;
    Top = std::min(Top, Row), Bottom = std::max(Bottom, Row + 1);
    Left = std::min(Left, X0), Right = std::max(Right, X1);
    if (InkLo == InkHi) {
      PaintRaw(Img, Row, X0, X1, S.Inks[static_cast<size_t>(InkLo)]);
      return;
    }
    const double Yc = Row + 0.5;
    Integer RunStart = X0;
    ptrdiff_t RunInk = -1;
    for (Integer Px = X0; Px < X1; ++Px) {
      const double Value = std::clamp(V[0] + Gx * (Px + 0.5 - X[0]) + Gy * (Yc - Y[0]), Lo, Hi);
      const ptrdiff_t K = InkOf(Value);
      if (K != RunInk) {
        if (RunInk >= 0) PaintRaw(Img, Row, RunStart, Px, S.Inks[static_cast<size_t>(RunInk)]);
        RunStart = Px;
        RunInk = K;
      }
    }
    PaintRaw(Img, Row, RunStart, X1, S.Inks[static_cast<size_t>(RunInk)]);
  };
  for (Integer Row = First; Row < Last; ++Row) {
    const double Yc = Row + 0.5;
    double Xs[3];
    int Crossings = 0;
    for (int I = 0; I < N; ++I)
      if (Edges[I].RowStart <= Row && Row < Edges[I].RowEnd)
        Xs[Crossings++] = Edges[I].X0 + (Yc - Edges[I].Y0) * Edges[I].Slope;
    if (Crossings < 2) continue;
    // Two edges meet a row of a triangle; in order.
    if (Xs[1] < Xs[0]) std::swap(Xs[0], Xs[1]);
    if (Crossings == 3 && Xs[2] < Xs[1]) {
      std::swap(Xs[1], Xs[2]);
      if (Xs[1] < Xs[0]) std::swap(Xs[0], Xs[1]);
    }
    const Integer X0 = std::max(CeilClamp(Xs[0] - 0.5), S.Box.Left);
    const Integer X1 = std::min(CeilClamp(Xs[1] - 0.5), S.Box.Right);
    if (X0 >= X1) continue;
    if (S.OneRect) {
      PaintSpan(Row, X0, X1);
      continue;
    }
    const TBand* B = S.Visible.BandAt(Row, Hint);
    if (!B) continue;
    for (const TSpan& C : B->Spans) PaintSpan(Row, std::max(X0, C.X0), std::min(X1, C.X1));
  }
  if (Top < Bottom) {
    AtomicMin(S.Top, Top);
    AtomicMax(S.Bottom, Bottom);
    AtomicMin(S.Left, Left);
    AtomicMax(S.Right, Right);
  }
}

TPolygonFillBatch::TPolygonFillBatch(HDC Dc) : FBatch(std::make_unique<gdi::TFillBatch>(Dc)) {}

TPolygonFillBatch::~TPolygonFillBatch() {
  try {
    FBatch->Paint();
  } catch (...) {
  }
}

bool TPolygonFillBatch::Add(const TPoint* Points, const Integer* Counts, Integer Polygons) {
  if (!FBatch->Plain()) {
    FBatch->Paint();
    return false;
  }
  FBatch->Add(Points, Counts, Polygons);
  return true;
}

void TPolygonFillBatch::Paint() { FBatch->Paint(); }
