// Regions as bands of equal rows, their set operations, and the scan
// conversion of polygons, ellipses and rounded rectangles that regions and
// filled shapes share.
#include "platform/graphics/qt_Gdi.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gdi {

// An empty or reversed rectangle gives a region with no bands, not a band without area. Box relies
// on this: it reads the first and last span of each band without testing that there is one.
TRegionData TRegionData::FromRect(const TRect& R) {
  TRegionData D;
  if (R.Right > R.Left && R.Bottom > R.Top) D.Bands.push_back({R.Top, R.Bottom, {{R.Left, R.Right}}});
  return D;
}

TRect TRegionData::Box() const {
  if (Bands.empty()) return {};
  // Bands run top to bottom, so the first and last give the vertical extent directly. The sides
  // have to be gathered over all bands, starting from reversed limits that the first band
  // replaces.
  TRect R{std::numeric_limits<Integer>::max(), Bands.front().Top, std::numeric_limits<Integer>::min(),
          Bands.back().Bottom};
  for (const auto& B : Bands) {
    R.Left = std::min(R.Left, B.Spans.front().X0);
    R.Right = std::max(R.Right, B.Spans.back().X1);
  }
  return R;
}

// Hint is an index the caller keeps between calls. When rows are asked for from top to bottom, the
// answer is usually the same band or the next one, and the binary search is skipped. A row outside
// the region gives null.
const TBand* TRegionData::BandAt(Integer Y, size_t& Hint) const {
  if (Bands.empty()) return nullptr;
  if (Hint >= Bands.size()) Hint = 0;
  if (Bands[Hint].Top <= Y && Y < Bands[Hint].Bottom) return &Bands[Hint];
  if (Hint + 1 < Bands.size() && Bands[Hint + 1].Top <= Y && Y < Bands[Hint + 1].Bottom)
    return &Bands[++Hint];
  // Finds the first band that ends below Y, which may still start below it. With bands 0..10 and
  // 20..30, row 15 finds the second band, whose Top of 20 shows that the row lies in the gap.
  auto It = std::upper_bound(Bands.begin(), Bands.end(), Y,
                             [](Integer V, const TBand& B) { return V < B.Bottom; });
  if (It == Bands.end() || It->Top > Y) return nullptr;
  Hint = static_cast<size_t>(It - Bands.begin());
  return &*It;
}

// Spans and bands are half open: the left column and top row belong to the region, the right
// column and bottom row do not.
bool TRegionData::Contains(Integer X, Integer Y) const {
  size_t Hint = 0;
  const TBand* B = BandAt(Y, Hint);
  if (!B) return false;
  for (const auto& S : B->Spans)
    if (X >= S.X0 && X < S.X1) return true;
  return false;
}

bool TRegionData::IntersectsRect(const TRect& R) const {
  for (const auto& B : Bands) {
    if (B.Bottom <= R.Top || B.Top >= R.Bottom) continue;
    for (const auto& S : B.Spans)
      if (S.X1 > R.Left && S.X0 < R.Right) return true;
  }
  return false;
}

// A rectangle counts as simple only while it is held as one band with one span, so this answer
// depends on AppendBand joining touching bands with equal spans.
Integer TRegionData::Complexity() const {
  if (Bands.empty()) return NULLREGION;
  if (Bands.size() == 1 && Bands[0].Spans.size() == 1) return SIMPLEREGION;
  return COMPLEXREGION;
}

void TRegionData::Offset(Integer Dx, Integer Dy) {
  if (Bands.empty()) return;
  // A shift that would carry the region past the 32-bit plane stops at its
  // edge: the region keeps its shape, beyond every device either way.
  const TRect Edge = Box();
  // The limits are worked out in 64 bits because the subtractions can leave the 32-bit range. With
  // a right edge at 2147483600, a shift of 100 is cut to 47. The result lies between zero and the
  // requested shift, so it fits back into Integer.
  Dx = static_cast<Integer>(std::clamp<Int64>(Dx, Int64(std::numeric_limits<Integer>::min()) - Edge.Left,
                                              Int64(std::numeric_limits<Integer>::max()) - Edge.Right));
  Dy = static_cast<Integer>(std::clamp<Int64>(Dy, Int64(std::numeric_limits<Integer>::min()) - Edge.Top,
                                              Int64(std::numeric_limits<Integer>::max()) - Edge.Bottom));
  for (auto& B : Bands) {
    B.Top += Dy;
    B.Bottom += Dy;
    for (auto& S : B.Spans) {
      S.X0 += Dx;
      S.X1 += Dx;
    }
  }
}

// Gives one rectangle per span, ordered by band and then from left to right; their number is added
// to the region work.
std::vector<TRect> TRegionData::Rects() const {
  std::vector<TRect> Out;
  for (const auto& B : Bands)
    for (const auto& S : B.Spans) Out.push_back({S.X0, B.Top, S.X1, B.Bottom});
  AddRegionWork(static_cast<Int64>(Out.size()));
  return Out;
}

// Compares the stored bands, not the covered points. The same area split into bands differently
// would compare unequal, so code that builds regions has to keep touching equal bands joined.
bool operator==(const TRegionData& A, const TRegionData& B) {
  if (A.Bands.size() != B.Bands.size()) return false;
  for (size_t I = 0; I < A.Bands.size(); ++I)
    if (A.Bands[I].Top != B.Bands[I].Top || A.Bands[I].Bottom != B.Bands[I].Bottom ||
        A.Bands[I].Spans != B.Bands[I].Spans)
      return false;
  return true;
}

namespace {

// Cuts the line at every span end of either list. Between two neighbouring cuts membership can't
// change, so testing the left end decides the whole piece. For [0,10) and [5,15) the cuts are 0,
// 5, 10 and 15, and RGN_XOR keeps [0,5) and [10,15).
std::vector<TSpan> CombineSpans(const std::vector<TSpan>& A, const std::vector<TSpan>& B,
                                Integer Mode) {
  std::vector<Integer> Xs;
  Xs.reserve(2 * (A.size() + B.size()));
  for (const auto& S : A) Xs.insert(Xs.end(), {S.X0, S.X1});
  for (const auto& S : B) Xs.insert(Xs.end(), {S.X0, S.X1});
  std::sort(Xs.begin(), Xs.end());
  Xs.erase(std::unique(Xs.begin(), Xs.end()), Xs.end());
  std::vector<TSpan> Out;
  size_t Ia = 0, Ib = 0;
  for (size_t I = 0; I + 1 < Xs.size(); ++I) {
    // Both indices only move forward as X rises, which requires the spans of A and B to be in
    // order and not overlapping.
    const Integer X = Xs[I];
    while (Ia < A.size() && A[Ia].X1 <= X) ++Ia;
    while (Ib < B.size() && B[Ib].X1 <= X) ++Ib;
    const bool InA = Ia < A.size() && A[Ia].X0 <= X;
    const bool InB = Ib < B.size() && B[Ib].X0 <= X;
    bool In = false;
    switch (Mode) {
      case RGN_AND: In = InA && InB; break;
      case RGN_OR: In = InA || InB; break;
      case RGN_XOR: In = InA != InB; break;
      case RGN_DIFF: In = InA && !InB; break;
      default: In = InA; break;
    }
    if (!In) continue;
    // Pieces that touch are joined again. RGN_OR of [0,10) and [5,15) yields three pieces but must
    // come out as the single span [0,15), or comparison and Complexity would see a different
    // region.
    if (!Out.empty() && Out.back().X1 == X) Out.back().X1 = Xs[I + 1];
    else Out.push_back({X, Xs[I + 1]});
  }
  return Out;
}

// Keeps bands in their shortest form: empty ones are dropped, and one that continues the last band
// with equal spans lengthens it. Only the last band is looked at, so callers must append from top
// to bottom.
void AppendBand(TRegionData& D, Integer Top, Integer Bottom, std::vector<TSpan>&& Spans) {
  if (Spans.empty() || Bottom <= Top) return;
  if (!D.Bands.empty() && D.Bands.back().Bottom == Top && D.Bands.back().Spans == Spans) {
    D.Bands.back().Bottom = Bottom;
    return;
  }
  D.Bands.push_back({Top, Bottom, std::move(Spans)});
}

}  // namespace

namespace {

// The intersection of a region with one rectangle, band by band: what the
// general merge below gives, when the region's bands and spans are in order
// and apart (false otherwise, Out then unused).
bool IntersectWithRect(const TRegionData& Region, const TBand& Rect, TRegionData& Out) {
  // The caller has checked that the rectangle has exactly one span.
  const TSpan Cut = Rect.Spans[0];
  if (Rect.Top >= Rect.Bottom || Cut.X0 >= Cut.X1) return false;
  const TBand* Before = nullptr;
  for (const TBand& Band : Region.Bands) {
    // The whole region is checked before anything is written to Out. Bands may touch, since their
    // spans can differ, but touching spans are refused below: the general merge would join them,
    // while cutting would leave them split.
    if (Band.Top >= Band.Bottom || (Before && Before->Bottom > Band.Top)) return false;
    Before = &Band;
    const TSpan* Left = nullptr;
    for (const TSpan& S : Band.Spans) {
      if (S.X0 >= S.X1 || (Left && Left->X1 >= S.X0)) return false;
      Left = &S;
    }
  }
  for (const TBand& Band : Region.Bands) {
    const Integer Top = std::max(Band.Top, Rect.Top), Bottom = std::min(Band.Bottom, Rect.Bottom);
    if (Top >= Bottom) continue;
    std::vector<TSpan> Spans;
    for (const TSpan& S : Band.Spans) {
      const Integer X0 = std::max(S.X0, Cut.X0), X1 = std::min(S.X1, Cut.X1);
      if (X0 < X1) Spans.push_back({X0, X1});
    }
    // Cutting can make neighbouring bands equal or empty. Rows 0..10 with [0,20) and rows 10..20
    // with [0,30), cut to [0,15), become one band 0..20.
    AppendBand(Out, Top, Bottom, std::move(Spans));
  }
  return true;
}

}  // namespace

TRegionData CombineRegions(const TRegionData& A, const TRegionData& B, Integer Mode) {
  // B is not read in this mode.
  if (Mode == RGN_COPY) return A;
  // A clip or a fill cut to one rectangle (a picture's box, the device) is
  // most of what is intersected: the region's bands are cut directly.
  if (Mode == RGN_AND) {
    TRegionData Out;
    // Either operand may be the rectangle, as intersection is symmetric. This path returns without
    // adding to the region work, unlike the merge below.
    if (B.Bands.size() == 1 && B.Bands[0].Spans.size() == 1 && IntersectWithRect(A, B.Bands[0], Out)) return Out;
    Out = {};
    if (A.Bands.size() == 1 && A.Bands[0].Spans.size() == 1 && IntersectWithRect(B, A.Bands[0], Out)) return Out;
  }
  // The same sweep as in CombineSpans, turned to rows: between two neighbouring band edges both
  // regions have constant spans, so one span merge settles the whole strip. Bands 0..10 and 5..15
  // give the strips 0..5, 5..10 and 10..15.
  std::vector<Integer> Ys;
  for (const auto& Band : A.Bands) Ys.insert(Ys.end(), {Band.Top, Band.Bottom});
  for (const auto& Band : B.Bands) Ys.insert(Ys.end(), {Band.Top, Band.Bottom});
  std::sort(Ys.begin(), Ys.end());
  Ys.erase(std::unique(Ys.begin(), Ys.end()), Ys.end());
  TRegionData Out;
  // Stands for a region that has no band in the strip. Being a named const vector, it lets the
  // choices below bind a reference instead of copying the spans.
  static const std::vector<TSpan> None;
  size_t Ia = 0, Ib = 0;
  Int64 Work = 0;
  for (size_t I = 0; I + 1 < Ys.size(); ++I) {
    const Integer Y = Ys[I];
    while (Ia < A.Bands.size() && A.Bands[Ia].Bottom <= Y) ++Ia;
    while (Ib < B.Bands.size() && B.Bands[Ib].Bottom <= Y) ++Ib;
    const auto& Sa = Ia < A.Bands.size() && A.Bands[Ia].Top <= Y ? A.Bands[Ia].Spans : None;
    const auto& Sb = Ib < B.Bands.size() && B.Bands[Ib].Top <= Y ? B.Bands[Ib].Spans : None;
    AppendBand(Out, Y, Ys[I + 1], CombineSpans(Sa, Sb, Mode));
    Work += static_cast<Int64>(Sa.size() + Sb.size());
  }
  AddRegionWork(Work);
  return Out;
}

// Spans must arrive ordered by their left end, and rows from top to bottom. Empty spans are
// dropped, and overlapping or touching ones joined.
void TRegionBuilder::AddRow(Integer Y, const std::vector<TSpan>& Spans) {
  std::vector<TSpan> Clean;
  Clean.reserve(Spans.size());
  for (const auto& S : Spans) {
    if (S.X1 <= S.X0) continue;
    // The maximum keeps a contained span from shortening the one before it: [0,9) followed by
    // [7,8) stays [0,9).
    if (!Clean.empty() && S.X0 <= Clean.back().X1) Clean.back().X1 = std::max(Clean.back().X1, S.X1);
    else Clean.push_back(S);
  }
  AppendBand(FData, Y, Y + 1, std::move(Clean));
}

// Region must lie below what has been added so far, since bands go on the end unsorted. The spans
// are copied because AppendBand takes them over.
void TRegionBuilder::AddRegion(const TRegionData& Region) {
  for (const TBand& B : Region.Bands) AppendBand(FData, B.Top, B.Bottom, std::vector<TSpan>(B.Spans));
}

// Moves the region out, so the builder should not be expected to hold it afterwards.
TRegionData TRegionBuilder::Take() { return std::move(FData); }

// The row number comes from the position in Rows, so a row without spans still needs its empty
// entry. It adds no band and leaves a gap in the region.
TRegionData TRowSpans::ToRegion() const {
  TRegionBuilder B;
  for (size_t I = 0; I < Rows.size(); ++I) B.AddRow(Top + static_cast<Integer>(I), Rows[I]);
  return B.Take();
}

// --- Scan conversion --------------------------------------------------------

namespace {

Integer CeilClamp(double V) {
  // The comparisons are negated so that NaN, which fails any comparison, also ends here instead of
  // reaching the cast. Both limits fit in 32 bits.
  if (!(V > -2e9)) return -2000000000;
  if (!(V < 2e9)) return 2000000000;
  return static_cast<Integer>(std::ceil(V));
}

}  // namespace

// Sweeps down the rows with a list of the edges that cross the current one, turning their
// crossings into filled spans. Row is called in rising row order, for rows that have such an edge,
// and may get an empty list. The span list is reused for the next row, so a callback has to copy
// what it wants to keep.
void ScanPolygons(const TPolygonView* Polygons, size_t Count, bool Winding, const TRect& Bounds,
                  TScanScratch& Scratch, const std::function<void(Integer Row, const std::vector<TSpan>& Spans)>& Row) {
  std::vector<TScanEdge>& Edges = Scratch.Edges;
  Edges.clear();
  for (size_t F = 0; F < Count; ++F) {
    const TPointF* Poly = Polygons[F].Points;
    const size_t N = Polygons[F].Count;
    if (N < 2) continue;
    // A figure between two neighbouring row centres (a glyph of a small text
    // shrunk further on replay) has no edge to cross a row: its points are
    // only looked at for their extent.
    double YMin = Poly[0].Y, YMax = Poly[0].Y;
    bool Finite = true;
    for (size_t I = 0; I < N; ++I) {
      YMin = std::min(YMin, Poly[I].Y);
      YMax = std::max(YMax, Poly[I].Y);
      Finite = Finite && std::isfinite(Poly[I].X) && std::isfinite(Poly[I].Y);
    }
    // A figure from Y 3.6 to 4.4 gives 4 for both limits and is skipped. With a point that is not
    // finite the extent can't be relied on, so those figures go on to the test of single edges.
    if (Finite && std::max(CeilClamp(YMin - 0.5), Bounds.Top) >= std::min(CeilClamp(YMax - 0.5), Bounds.Bottom)) continue;
    for (size_t I = 0; I < N; ++I) {
      // The last point is joined back to the first, so figures are closed whether or not the first
      // point is repeated.
      TPointF A = Poly[I], B = Poly[(I + 1) % N];
      // A level edge crosses no row centre and would divide by zero in the slope.
      if (A.Y == B.Y || !std::isfinite(A.Y) || !std::isfinite(B.Y) || !std::isfinite(A.X) ||
          !std::isfinite(B.X))
        continue;
      // Remembers which way the edge ran before the swap puts its upper end first; the winding
      // rule needs it.
      int Dir = 1;
      if (A.Y > B.Y) {
        std::swap(A, B);
        Dir = -1;
      }
      // Rows whose centre line y + 0.5 lies in [A.Y, B.Y).
      TScanEdge E{A.X, A.Y, (B.X - A.X) / (B.Y - A.Y), CeilClamp(A.Y - 0.5), CeilClamp(B.Y - 0.5), Dir};
      // Only the row range is cut. The starting point stays where it was, so crossings are still
      // computed on the uncut edge.
      E.RowStart = std::max(E.RowStart, Bounds.Top);
      E.RowEnd = std::min(E.RowEnd, Bounds.Bottom);
      if (E.RowStart < E.RowEnd) Edges.push_back(E);
    }
  }
  if (Edges.empty()) return;
  std::sort(Edges.begin(), Edges.end(),
            [](const TScanEdge& A, const TScanEdge& B) { return A.RowStart < B.RowStart; });
  Integer At = Edges.front().RowStart;
  size_t Next = 0;
  // The crossings put in column order, counted as region work.
  Int64 Ordered = 0;
  // Active holds pointers into Edges, which must therefore not grow or be reordered during the
  // sweep.
  std::vector<const TScanEdge*>& Active = Scratch.Active;
  std::vector<std::pair<double, int>>& Xs = Scratch.Xs;
  std::vector<TSpan>& Spans = Scratch.Spans;
  Active.clear();
  while (Next < Edges.size() || !Active.empty()) {
    // With no edge active, the sweep jumps to the start of the next one instead of stepping
    // through the empty rows between figures.
    if (Active.empty() && Next < Edges.size()) At = std::max(At, Edges[Next].RowStart);
    while (Next < Edges.size() && Edges[Next].RowStart <= At) Active.push_back(&Edges[Next++]);
    Active.erase(std::remove_if(Active.begin(), Active.end(),
                                [At](const TScanEdge* E) { return E->RowEnd <= At; }),
                 Active.end());
    // The last active edges ended at this row. The next turn jumps to a later edge or leaves the
    // loop.
    if (Active.empty()) continue;
    const double Yc = At + 0.5;
    Xs.clear();
    // Crossings on or left of the first column, and on or right of the
    // column past the last, only count there: every span they bound is cut
    // to that column. Each side is one or a few crossings in the row (a deep
    // zoom into a fan of figures crosses each row thousands of times beside
    // the picture, all of them sorted there).
    int LeftWinding = 0, RightWinding = 0;
    size_t LeftCount = 0, RightCount = 0;
    for (const TScanEdge* E : Active) {
      // Computed from the edge's start for each row, so rounding errors do not add up along a long
      // edge.
      const double X = E->X0 + (Yc - E->Y0) * E->Slope;
      const Integer Column = CrossingColumn(X);
      if (Column <= Bounds.Left) {
        LeftWinding += E->Dir;
        ++LeftCount;
      } else if (Column >= Bounds.Right) {
        RightWinding += E->Dir;
        ++RightCount;
      } else {
        Xs.push_back({X, E->Dir});
      }
    }
    // In their place: crossings on those columns that leave the winding (or
    // the parity) as they did, each of one direction as an edge's is.
    const double LeftX = Bounds.Left, RightX = Bounds.Right;
    if (Winding) {
      // Opposite directions cancel: three crossings down and one up on the left leave two down,
      // which give the columns inside the same winding as all four.
      for (int K = std::abs(LeftWinding); K > 0; --K) Xs.push_back({LeftX, LeftWinding > 0 ? 1 : -1});
      for (int K = std::abs(RightWinding); K > 0; --K) Xs.push_back({RightX, RightWinding > 0 ? 1 : -1});
    } else {
      // An even number on the left cancels out. On the right one crossing is enough: it closes a
      // span still open there, and otherwise is left without a partner, which the pairing loop
      // ignores.
      if (LeftCount % 2 == 1) Xs.push_back({LeftX, 1});
      if (RightCount > 0) Xs.push_back({RightX, 1});
    }
    Ordered += static_cast<Int64>(Xs.size());
    OrderByColumn(Xs, Scratch.Spare, Scratch.Order,
                  [](const std::pair<double, int>& C) { return CrossingColumn(C.first); });
    Spans.clear();
    // Fills the columns whose centres lie from Xa up to but not including Xb. Crossings at 2.3 and
    // 5.7 give [2,6); a pair with no column centre between them gives nothing.
    auto Add = [&](double Xa, double Xb) {
      Integer A = std::max(CeilClamp(Xa - 0.5), Bounds.Left);
      Integer B = std::min(CeilClamp(Xb - 0.5), Bounds.Right);
      if (A < B) Spans.push_back({A, B});
    };
    if (Winding) {
      int W = 0;
      for (size_t I = 0; I < Xs.size(); ++I) {
        const int Before = W;
        W += Xs[I].second;
        // The direction has already been added to W, so its place can be reused. Directions are 1
        // or -1, so 2 can't be mistaken for one. For 1, 1, -1, -1 the winding runs 1, 2, 1, 0, and
        // the walk back from the fourth crossing finds the first.
        if (Before == 0 && W != 0) Xs[I].second = 2;  // start marker
        if (Before != 0 && W == 0) {
          size_t J = I;
          while (J > 0 && Xs[J].second != 2) --J;
          Add(Xs[J].first, Xs[I].first);
        }
      }
    } else {
      for (size_t I = 0; I + 1 < Xs.size(); I += 2) Add(Xs[I].first, Xs[I + 1].first);
    }
    Row(At, Spans);
    ++At;
  }
  AddRegionWork(Ordered);
}

// The views point into Polygons and are used only during the call. Rows come in rising order, as
// the builder requires.
void FillPolygons(const std::vector<std::vector<TPointF>>& Polygons, bool Winding,
                  const TRect& Bounds, TRegionBuilder& Out) {
  std::vector<TPolygonView> Views;
  Views.reserve(Polygons.size());
  for (const auto& Poly : Polygons) Views.push_back({Poly.data(), Poly.size()});
  TScanScratch Scratch;
  ScanPolygons(Views.data(), Views.size(), Winding, Bounds, Scratch,
               [&Out](Integer Row, const std::vector<TSpan>& Spans) { Out.AddRow(Row, Spans); });
}

namespace {

// Largest X2 with X2 == W - 1 (mod 2) and X2^2 H^2 + Y2^2 W^2 <= W^2 H^2, or -1.
Int64 EllipseHalf(Int64 W, Int64 H, Int64 Y2) {
  using I128 = __int128;
  const I128 Lhs = static_cast<I128>(W) * W * (static_cast<I128>(H) * H - static_cast<I128>(Y2) * Y2);
  if (Lhs < 0) return -1;
  const I128 H2 = static_cast<I128>(H) * H;
  // The floating-point root is only an estimate; the two loops correct it with exact integer
  // tests.
  Int64 X = static_cast<Int64>(std::sqrt(static_cast<long double>(Lhs) / static_cast<long double>(H2)));
  auto Fits = [&](Int64 V) { return static_cast<I128>(V) * V * H2 <= Lhs; };
  while (X > 0 && !Fits(X)) --X;
  while (Fits(X + 1)) ++X;
  // Pixel centres have the parity of W - 1, so a root of the other parity steps inward. For W = 4,
  // H = 4, Y2 = -3 the root is 2 and the result 1. A root of 0 with an even W becomes -1, meaning
  // no pixel in the row.
  if (((X ^ (W - 1)) & 1) != 0) --X;
  return X;
}

}  // namespace

// Treats the corners as the quarters of one CornerW by CornerH ellipse moved apart, with
// full-width rows between its halves. Rows gets one entry for each row from Out.Top to the cut
// bottom, and none when nothing is left.
void RoundRectRows(Integer L, Integer T, Integer R, Integer B, Integer CornerW, Integer CornerH,
                   const TRect& Bounds, TRowSpans& Out) {
  Out.Rows.clear();
  if (L > R) std::swap(L, R);
  if (T > B) std::swap(T, B);
  Out.Top = std::max(T, Bounds.Top);
  const Integer Bottom = std::min(B, Bounds.Bottom);
  if (R <= L || Out.Top >= Bottom) return;
  // Corners larger than the rectangle are cut to its size; when both reach it, the shape is a full
  // ellipse. The differences are taken in 64 bits because they can exceed 32.
  const Int64 W = std::min<Int64>(std::abs(static_cast<Int64>(CornerW)), static_cast<Int64>(R) - L);
  const Int64 H = std::min<Int64>(std::abs(static_cast<Int64>(CornerH)), static_cast<Int64>(B) - T);
  const bool Round = W > 1 && H > 1;
  Out.Rows.resize(static_cast<size_t>(Bottom - Out.Top));
  for (Integer Y = Out.Top; Y < Bottom; ++Y) {
    Int64 Left = L, Right = static_cast<Int64>(R) - 1;
    if (Round) {
      const Int64 Half = H / 2;
      // Rows near the bottom are counted upward from the last one, so both ends share the same
      // curve. It stays -1 for the straight rows between.
      Int64 Dy = -1;  // row index within the top corner ellipse box
      if (Y - static_cast<Int64>(T) < Half) Dy = Y - static_cast<Int64>(T);
      else if (static_cast<Int64>(B) - 1 - Y < Half) Dy = static_cast<Int64>(B) - 1 - Y;
      if (Dy >= 0) {
        const Int64 X2 = EllipseHalf(W, H, 2 * Dy - (H - 1));
        // The row keeps its empty entry, so later rows still match their index.
        if (X2 < 0) continue;
        // Converts the doubled half width to columns: with W = 4 and X2 = 1 one column is left out
        // at each side.
        const Int64 Inset = (W - 1 - X2) / 2;
        Left = L + Inset;
        Right = static_cast<Int64>(R) - 1 - Inset;
      }
    }
    // Bounds are applied after the inset, so cutting the shape does not move its curve. Right is
    // still the last filled column here and becomes exclusive when stored.
    Left = std::max<Int64>(Left, Bounds.Left);
    Right = std::min<Int64>(Right, static_cast<Int64>(Bounds.Right) - 1);
    if (Left <= Right)
      Out.Rows[static_cast<size_t>(Y - Out.Top)].push_back(
          {static_cast<Integer>(Left), static_cast<Integer>(Right + 1)});
  }
}

}  // namespace gdi

// --- The region calls -------------------------------------------------------

using namespace gdi;

namespace {

// Regions are not limited by any surface; rasterise within a generous box.
const TRect RegionBounds{-(1 << 28), -(1 << 28), 1 << 28, 1 << 28};

// The object is handed to AddObject by unique_ptr, so ownership leaves this function and the
// caller gets a handle.
HRGN NewRegion(TRegionData Data) {
  auto R = std::make_unique<TRegionObject>();
  R->Data = std::move(Data);
  return AddObject(std::move(R));
}

TRegionObject* Rgn(HRGN H) { return LookupAs<TRegionObject>(H, TObjKind::Region); }

}  // namespace

HRGN CreateRectRgn(Integer Left, Integer Top, Integer Right, Integer Bottom) {
  // FromRect would turn reversed corners into an empty region, so they are put in order first.
  // Equal edges still go on to make a region object, an empty one.
  if (Left > Right) std::swap(Left, Right);
  if (Top > Bottom) std::swap(Top, Bottom);
  return NewRegion(TRegionData::FromRect({Left, Top, Right, Bottom}));
}

HRGN CreateRectRgnIndirect(const TRect& R) { return CreateRectRgn(R.Left, R.Top, R.Right, R.Bottom); }

HRGN CreateRoundRectRgn(Integer Left, Integer Top, Integer Right, Integer Bottom, Integer CornerW,
                        Integer CornerH) {
  TRowSpans Rows;
  RoundRectRows(Left, Top, Right, Bottom, CornerW, CornerH, RegionBounds, Rows);
  return NewRegion(Rows.ToRegion());
}

HRGN CreateEllipticRgn(Integer Left, Integer Top, Integer Right, Integer Bottom) {
  TRowSpans Rows;
  // Corners as large as the whole box leave no straight part between them, which makes the rounded
  // rectangle an ellipse.
  RoundRectRows(Left, Top, Right, Bottom, std::abs(Right - Left), std::abs(Bottom - Top),
                RegionBounds, Rows);
  return NewRegion(Rows.ToRegion());
}

HRGN CreateEllipticRgnIndirect(const TRect& R) {
  return CreateEllipticRgn(R.Left, R.Top, R.Right, R.Bottom);
}

HRGN CreatePolyPolygonRgn(const TPoint* Points, const Integer* Counts, Integer Polygons,
                          Integer FillMode) {
  if (!Points || !Counts || Polygons < 0) return nullptr;
  std::vector<std::vector<TPointF>> Polys;
  // Runs on across all polygons, as their points lie one after another: counts of 3 and 4 use
  // points 0 to 2 and 3 to 6. Points must hold as many entries as the counts add up to.
  size_t K = 0;
  for (Integer I = 0; I < Polygons; ++I) {
    if (Counts[I] < 0) return nullptr;
    std::vector<TPointF> P;
    for (Integer J = 0; J < Counts[I]; ++J, ++K) P.push_back({double(Points[K].X), double(Points[K].Y)});
    Polys.push_back(std::move(P));
  }
  TRegionBuilder B;
  // Any mode other than WINDING fills by parity.
  FillPolygons(Polys, FillMode == WINDING, RegionBounds, B);
  return NewRegion(B.Take());
}

HRGN CreatePolygonRgn(const TPoint* Points, Integer Count, Integer FillMode) {
  return CreatePolyPolygonRgn(Points, &Count, 1, FillMode);
}

Integer CombineRgn(HRGN Dest, HRGN Source1, HRGN Source2, Integer Mode) {
  TRegionObject* D = Rgn(Dest);
  TRegionObject* A = Rgn(Source1);
  // A copy does not look at Source2, so that handle need not name a region.
  TRegionObject* B = Mode == RGN_COPY ? A : Rgn(Source2);
  if (!D || !A || !B || Mode < RGN_AND || Mode > RGN_COPY) return RGN_ERROR;
  // The result is built apart from both operands and then assigned, so Dest may also be one of the
  // sources.
  D->Data = CombineRegions(A->Data, B->Data, Mode);
  return D->Data.Complexity();
}

Integer OffsetRgn(HRGN Region, Integer X, Integer Y) {
  TRegionObject* R = Rgn(Region);
  if (!R) return RGN_ERROR;
  R->Data.Offset(X, Y);
  return R->Data.Complexity();
}

// An empty region still succeeds: Rect becomes an empty rectangle and the result is NULLREGION,
// which differs from the error for a bad handle or a null Rect.
Integer GetRgnBox(HRGN Region, TRect* Rect) {
  TRegionObject* R = Rgn(Region);
  if (!R || !Rect) return RGN_ERROR;
  *Rect = R->Data.Box();
  return R->Data.Complexity();
}

bool SetRectRgn(HRGN Region, Integer Left, Integer Top, Integer Right, Integer Bottom) {
  TRegionObject* R = Rgn(Region);
  if (!R) return false;
  if (Left > Right) std::swap(Left, Right);
  if (Top > Bottom) std::swap(Top, Bottom);
  // Replaces the contents of the existing object, so the handle stays in use.
  R->Data = TRegionData::FromRect({Left, Top, Right, Bottom});
  return true;
}

bool PtInRegion(HRGN Region, Integer X, Integer Y) {
  TRegionObject* R = Rgn(Region);
  return R && R->Data.Contains(X, Y);
}

bool RectInRegion(HRGN Region, const TRect& Rect) {
  TRegionObject* R = Rgn(Region);
  return R && R->Data.IntersectsRect(Rect);
}

// Two empty regions are equal, but a handle that names no region makes the answer false, even when
// compared with itself.
bool EqualRgn(HRGN Region1, HRGN Region2) {
  TRegionObject* A = Rgn(Region1);
  TRegionObject* B = Rgn(Region2);
  return A && B && A->Data == B->Data;
}

// An unknown handle and an empty region both give an empty list, so callers can't tell them apart
// here.
std::vector<TRect> GetRegionRects(HRGN Region) {
  TRegionObject* R = Rgn(Region);
  return R ? R->Data.Rects() : std::vector<TRect>{};
}
