// The chart data grid's three-value mode: an X, Y, Z series as a table with
// one column per X value and one row per Z value; each cell holds the Y value
// of the point at that X and Z. Typing into an empty cell adds the point,
// clearing a cell makes its point null, deleting a row removes every point
// of that Z.
#include "chart/editors/series/PlotChartGrid.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>

namespace {

// The values of the list, ascending, each once (undefined values left out).
std::vector<Double> DistinctValues(const TChartValueList* L) {
  std::vector<Double> V(L->Data(), L->Data() + L->ValueCount());
  std::erase_if(V, [](Double X) { return std::isnan(X); });
  std::sort(V.begin(), V.end());
  V.erase(std::unique(V.begin(), V.end()), V.end());
  return V;
}

// The place of Value among the ascending distinct values; -1 when absent.
Integer PlaceOf(const std::vector<Double>& Values, Double Value) {
  const auto It = std::lower_bound(Values.begin(), Values.end(), Value);
  return It != Values.end() && *It == Value ? static_cast<Integer>(It - Values.begin()) : -1;
}

}  // namespace

void TCustomChartGrid::TTable3D::Clear() {
  Xs.clear();
  Zs.clear();
  Points.clear();
}

void TCustomChartGrid::TTable3D::Build(TChartSeries* S) {
  const TChartValueList* X = S->XValues();
  const TChartValueList* Z = OwnZValues(S);
  Xs = DistinctValues(X);
  Zs = DistinctValues(Z);
  Points.clear();
  const Integer N = std::min(X->ValueCount(), Z->ValueCount());
  Points.reserve(static_cast<size_t>(N));
  for (Integer I = 0; I < N; ++I) {
    const Integer XI = PlaceOf(Xs, X->Data()[I]), ZI = PlaceOf(Zs, Z->Data()[I]);
    // The first point at an X and Z keeps the cell.
    if (XI >= 0 && ZI >= 0) Points.emplace(Int64(ZI) * static_cast<Int64>(Xs.size()) + XI, I);
  }
}

Integer TCustomChartGrid::TTable3D::PointAt(Integer XIndex, Integer ZIndex) const {
  if (XIndex < 0 || ZIndex < 0 || XIndex >= static_cast<Integer>(Xs.size()) ||
      ZIndex >= static_cast<Integer>(Zs.size()))
    return -1;
  const auto It = Points.find(Int64(ZIndex) * static_cast<Int64>(Xs.size()) + XIndex);
  return It == Points.end() ? -1 : It->second;
}

void TCustomChartGrid::RecalcDimensions3D(TChartSeries* S) {
  FTable3D.Build(S);
  SetColCount(std::max<Integer>(2, 1 + static_cast<Integer>(FTable3D.Xs.size())));
  SetRowCount(std::max<Integer>(3, HeaderRows + static_cast<Integer>(FTable3D.Zs.size())));
  SetFixedRows(HeaderRows);
  // Column 0 holds the Z values here, wider than point numbers.
  SetColWidths(0, 64);
  if (Col() == 0 && ColCount() > 1) SetCol(1);
  LayoutChanged();
}

Integer TCustomChartGrid::PointAt3D(Integer ACol, Integer ARow) const {
  return FGrid3DShown ? FTable3D.PointAt(ACol - 1, ARow - HeaderRows) : -1;
}

std::string TCustomChartGrid::CellText3D(Integer ACol, Integer ARow) const {
  TChartSeries* S = CurrentColorSeries();
  if (!S || ARow == 0) return std::string();
  TChartValueList* X = S->XValues();
  TChartValueList* Z = OwnZValues(S);
  if (!Z) return std::string();
  const Integer ZI = ARow - HeaderRows;
  if (ACol == 0) {
    if (ARow == 1) return Z->Name() + " \\ " + X->Name();
    return ZI < static_cast<Integer>(FTable3D.Zs.size()) ? FormatValue(S, Z, FTable3D.Zs[ZI]) : std::string();
  }
  if (ARow == 1)
    return ACol <= static_cast<Integer>(FTable3D.Xs.size()) ? FormatValue(S, X, FTable3D.Xs[ACol - 1])
                                                              : std::string();
  const Integer Point = PointAt3D(ACol, ARow);
  if (Point < 0 || Point >= S->PointCount() || S->PointIsNull(Point)) return std::string();
  return FormatValue(S, S->YValues(), S->YValues()->ValueAt(Point));
}

bool TCustomChartGrid::ApplyText3D(Integer ACol, Integer ARow, const std::string& Text, bool EditorClosed) {
  TChartSeries* S = SeriesOfColumn(ACol);
  TChartValueList* Z = S ? OwnZValues(S) : nullptr;
  const Integer XI = ACol - 1, ZI = ARow - HeaderRows;
  if (!Z || ZI < 0 || ZI >= static_cast<Integer>(FTable3D.Zs.size())) return true;
  const bool Blank = Trim(Text).empty();
  Double V = 0;
  if (!Blank && !TextToValue(S->YValues(), Text, V)) return false;
  const Integer Point = FTable3D.PointAt(XI, ZI);
  if (Blank) {
    if (Point < 0 || !EditorClosed) return true;
    S->StorePointColor(Point, clNone);
    Invalidate();
  } else if (Point < 0) {
    Z->PendingValue = FTable3D.Zs[ZI];
    S->AppendXY(FTable3D.Xs[XI], V);
  } else {
    const bool WasNull = S->PointIsNull(Point);
    S->YValues()->SetValueAt(Point, V);
    S->YValues()->MarkModified();
    if (WasNull) S->StorePointColor(Point, clDefault);
  }
  MarkOwnData(S);
  S->AnnounceDataChange();
  return true;
}

void TCustomChartGrid::DeleteRow3D() {
  TChartSeries* S = CurrentColorSeries();
  TChartValueList* Z = S ? OwnZValues(S) : nullptr;
  const Integer ZI = Row() - HeaderRows;
  if (!Z || ZI < 0 || ZI >= static_cast<Integer>(FTable3D.Zs.size())) return;
  const Double Value = FTable3D.Zs[ZI];
  for (Integer I = S->PointCount() - 1; I >= 0; --I)
    if (Z->ValueAt(I) == Value) S->DeletePointAt(I);
  MarkOwnData(S);
  S->AnnounceDataChange();
  RecalcDimensions();
  Invalidate();
  LayoutChanged();
}
