// Plain polygon fills gathered and painted row band by row band on worker
// threads (see TFillBatch in qt_Gdi.h).
#include "platform/classes/Workers.h"
#include "platform/graphics/PolygonFillBatch.h"
#include "platform/graphics/qt_Gdi.h"

#include <algorithm>
#include <cmath>

namespace gdi {

namespace {

// Points a batch holds before it is painted (16 MB, reused by the next).
constexpr size_t BatchPoints = size_t{1} << 21;
// Below this many points the fills are painted on the calling thread.
constexpr size_t ThreadedPoints = 20000;
constexpr Integer ItemsABlock = 4096;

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
  if (!D || Figures <= 0 || !Points || !Counts) return;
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
  if (!D || D->Image() != FImage || !FImage) return;
  const TRect Box = FVisible.Box();
  if (Box.Right <= Box.Left || Box.Bottom <= Box.Top) return;
  const unsigned Workers = FPoints.size() < ThreadedPoints ? 1 : MachineWorkers();

  const auto Items = static_cast<Integer>(FItems.size());
  // Bands of rows, each painted by one thread with every fill in order.
  TDibImage& Img = *FImage;
  const Integer Rows = Box.Bottom - Box.Top;
  const Integer Bands = std::clamp<Integer>(static_cast<Integer>(4 * Workers), 1, std::max<Integer>(1, Rows / 8));
  const Integer BandRows = (Rows + Bands - 1) / Bands;
  struct TWorkerState {
    TScanScratch Scan;
    std::vector<TPolygonView> Views;
    std::vector<TPointF> Device;
    bool HasDirty = false;
    TRect Dirty{0, 0, 0, 0};
  };
  std::vector<TWorkerState> State(Workers);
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
        S.Device[P - It.FirstPoint] = FIdentity ? TPointF{static_cast<double>(FPoints[P].X), static_cast<double>(FPoints[P].Y)}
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
  });
  for (const TWorkerState& S : State)
    if (S.HasDirty) {
      D->AddDirty(S.Dirty.Top, S.Dirty.Left, S.Dirty.Right);
      D->AddDirty(S.Dirty.Bottom - 1, S.Dirty.Left, S.Dirty.Right);
    }
  D->FlushDirty();
}

}  // namespace gdi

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
