/*
 * Checks how a series stores its points in parallel columns of X, Y, labels, colours and extra
 * value lists, and how it passes them on. Adding, deleting and sorting have to move every column
 * together, so the tests give points different labels and colours and look for them afterwards.
 * Storage tests mostly use a series without a chart; colours, pages and data sources need one. The
 * last test compares adding a whole block with adding the same points one by one.
 */
#include "chart/engine/PlotEngine.h"

#include "tests/chart/engine/ChartEngineTestSupport.h"
#include "chart/engine/texts/PlotConst.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Copies a column into a vector, so that a test can compare the whole order of points at once.
std::vector<Double> XsOf(TChartSeries* S) {
  std::vector<Double> V;
  for (Integer I = 0; I < S->PointCount(); ++I) V.push_back(S->XValueAt(I));
  return V;
}
std::vector<Double> YsOf(TChartSeries* S) {
  std::vector<Double> V;
  for (Integer I = 0; I < S->PointCount(); ++I) V.push_back(S->YValueAt(I));
  return V;
}
}  // namespace

TEST(Series, AddingPlacesPointsByXWithLabelsAndColours) {
  TChartSeries S(nullptr);
  std::vector<Integer> Indexes;
  Indexes.push_back(S.AppendXY(3, 30, "c"));
  Indexes.push_back(S.AppendXY(1, 10, "a", clRed));
  Indexes.push_back(S.AppendXY(2, 20));
  Indexes.push_back(S.AppendXY(1, 11, "a2"));
  // Each index is the place at the moment of adding: 3 goes to 0, 1 goes before it to 0, 2 goes
  // between them to 1, and the second 1 goes after its equal, also to 1.
  EXPECT_EQ(Indexes, (std::vector<Integer>{0, 0, 1, 1}));
  EXPECT_EQ(XsOf(&S), (std::vector<Double>{1, 1, 2, 3}));
  EXPECT_EQ(YsOf(&S), (std::vector<Double>{10, 11, 20, 30}));
  EXPECT_EQ(S.PointLabel(0), "a");
  EXPECT_EQ(S.PointLabel(1), "a2");
  EXPECT_EQ(S.PointLabel(2), "");
  EXPECT_EQ(S.PointLabel(3), "c");
  EXPECT_EQ(S.StoredPointColor(0), clRed);
  EXPECT_EQ(S.StoredPointColor(3), clDefault);

  TChartSeries U(nullptr);
  // Without an order the points stay as they were added.
  U.XValues()->SetOrder(loNone);
  for (Double X : {3.0, 1.0, 2.0}) U.AppendXY(X, 0);
  EXPECT_EQ(XsOf(&U), (std::vector<Double>{3, 1, 2}));
}

TEST(Series, NullPointsAreStoredAndCounted) {
  TChartSeries S(nullptr);
  S.AppendValue(5);
  S.AppendNull(-7);
  S.AppendValue(2);
  EXPECT_EQ(S.PointCount(), 3);
  EXPECT_TRUE(S.PointIsNull(1));
  EXPECT_FALSE(S.PointIsNull(0));
  // The null point keeps its Y, and that value still counts in the lowest and highest.
  EXPECT_EQ(S.LowestY(), -7);
  EXPECT_EQ(S.HighestY(), 5);
  EXPECT_EQ(S.XValueAt(2), 2);  // AppendValue numbers X 0, 1, 2
}

TEST(Series, DeletingChecksIndexesAndKeepsColumnsAligned) {
  TChartSeries S(nullptr);
  for (Integer I = 0; I < 3; ++I) S.AppendXY(I, I * 10, "p" + std::to_string(I), I == 2 ? clBlue : clDefault);
  // One index past the end and one below the start; both must be refused before anything is
  // removed.
  for (Integer Bad : {3, -1}) {
    try {
      S.DeletePointAt(Bad);
      FAIL() << "deleted " << Bad;
    } catch (const ChartException& E) {
      EXPECT_EQ(E.Message(), "Series Delete: ValueIndex " + std::to_string(Bad) + " out of bounds (0 to 2).");
    }
  }
  S.DeletePointAt(0);
  EXPECT_EQ(YsOf(&S), (std::vector<Double>{10, 20}));
  // What was point 2 is now point 1, and its label and colour have moved down with it.
  EXPECT_EQ(S.PointLabel(1), "p2");
  EXPECT_EQ(S.StoredPointColor(1), clBlue);

  // Two points are left, so a count of 0 and a range from 1 that would need a third point are both
  // refused.
  EXPECT_THROW(S.DeletePointRange(0, 0), EAssertionFailed);
  EXPECT_THROW(S.DeletePointRange(1, 2), EAssertionFailed);
  S.AppendXY(5, 50);
  // With the last argument true the remaining point's X changes as well, from 5 to 0, while its Y
  // stays 50.
  S.DeletePointRange(0, 2, true);
  EXPECT_EQ(XsOf(&S), (std::vector<Double>{0}));
  EXPECT_EQ(YsOf(&S), (std::vector<Double>{50}));
}

TEST(Series, SortingMovesEveryColumnTogether) {
  TChartSeries S(nullptr);
  S.XValues()->SetOrder(loNone);
  S.AppendXY(3, 30, "c");
  // Only this point has a colour, so a colour column left behind by the sort would show at once.
  S.AppendXY(1, 10, "a", clRed);
  S.AppendXY(2, 20, "b");
  S.XValues()->SetOrder(loAscending);
  // Setting the order is followed by an explicit sort, as the points were stored unordered.
  S.XValues()->SortByOrder();
  EXPECT_EQ(XsOf(&S), (std::vector<Double>{1, 2, 3}));
  EXPECT_EQ(YsOf(&S), (std::vector<Double>{10, 20, 30}));
  EXPECT_EQ(S.PointLabel(0), "a");
  EXPECT_EQ(S.PointLabel(2), "c");
  EXPECT_EQ(S.StoredPointColor(0), clRed);
  EXPECT_EQ(S.StoredPointColor(2), clDefault);
}

TEST(Series, ValueListByNameFindsEveryList) {
  TChartSeries S(nullptr);
  // Constructing the list with the series is enough to make it findable by name.
  auto* Extra = new TChartValueList(&S, "Open");
  EXPECT_EQ(S.ValueListByName("x"), S.XValues());
  EXPECT_EQ(S.ValueListByName("Y"), S.YValues());
  EXPECT_EQ(S.ValueListByName("OPEN"), Extra);
  // An unknown name gives the Y list, not null, so a caller cannot detect a missing list by a null
  // check.
  EXPECT_EQ(S.ValueListByName("nothing"), S.YValues());
}

TEST(Series, ChartGivenColourStaysUnstored) {
  TSeriesRig Rig;
  TChartSeries* S = Rig.NewSeries();
  const TColor Given = S->SeriesColor();
  EXPECT_NE(Given, clDefault);
  // Setting the very colour the chart gave does not count as a choice of one's own, so it remains
  // unstored.
  S->SetSeriesColor(Given);
  EXPECT_FALSE(S->IsSeriesColorStored());
  S->SetSeriesColor(clLime);
  EXPECT_TRUE(S->IsSeriesColorStored());
  // The series has no points here, and the series colour is still the answer for index 0.
  EXPECT_EQ(S->ColorOfPoint(0), clLime);
}

TEST(Series, PagesOfPoints) {
  TSeriesRig Rig;
  TChartSeries* S = Rig.NewSeries();
  for (Integer I = 0; I < 25; ++I) S->AppendValue(I);
  Rig.Chart->SetMaxPointsPerPage(10);
  // Pages count from 1. Page 3 starts at (3 - 1) * 10 = 20 and stops at the last point, 24, not at
  // 29.
  const struct {
    Integer Page, First, Last;
  } Cases[] = {{1, 0, 9}, {3, 20, 24}};
  for (const auto& C : Cases) {
    Rig.Chart->SetPage(C.Page);
    Integer F = 0, L = 0;
    S->PagePointRange(F, L);
    EXPECT_EQ(F, C.First) << "page " << C.Page;
    EXPECT_EQ(L, C.Last) << "page " << C.Page;
  }
}

TEST(Series, SourcesFeedDependentSeries) {
  TSeriesRig Rig;
  TChartSeries* A = Rig.NewSeries();
  TChartSeries* B = Rig.NewSeries();
  A->AppendXY(1, 10, "one");
  A->AppendXY(2, 20);
  // Taking a source copies its present points, labels included; later additions and deletions
  // follow without another call.
  B->SetDataSource(A);
  EXPECT_EQ(YsOf(B), (std::vector<Double>{10, 20}));
  EXPECT_EQ(B->PointLabel(0), "one");
  A->AppendXY(3, 30);
  EXPECT_EQ(YsOf(B), (std::vector<Double>{10, 20, 30}));
  A->DeletePointAt(0);
  EXPECT_EQ(YsOf(B), (std::vector<Double>{20, 30}));
  // A bulk change arrives once, complete.
  A->SuspendRefresh();
  A->AppendXY(4, 40);
  A->AppendXY(5, 50);
  // While refreshing is suspended the dependent keeps its old two points.
  EXPECT_EQ(B->PointCount(), 2);
  A->ResumeRefresh();
  EXPECT_EQ(YsOf(B), (std::vector<Double>{20, 30, 40, 50}));
  A->ClearPoints();
  EXPECT_EQ(B->PointCount(), 0);
  // Freeing the source leaves the dependent without a dangling source.
  delete A;
  EXPECT_EQ(B->DataSource(), nullptr);
}

TEST(Series, InvalidSourcesAreRefused) {
  TSeriesRig Rig;
  TChartSeries* A = Rig.NewSeries();
  TChartSeries* B = Rig.NewSeries();
  // The name is set because the error text quotes it.
  A->SetName("SeriesA");
  try {
    A->SetDataSource(A);
    FAIL() << "a series took itself as source";
  } catch (const ChartException& E) {
    EXPECT_EQ(E.Message(), "No valid DataSource: SeriesA");
  }
  B->SetDataSource(A);
  try {
    // B already depends on A, so this link would close a circle.
    A->SetDataSource(B);
    FAIL() << "a cycle was accepted";
  } catch (const ChartException& E) {
    EXPECT_EQ(E.Message(), "Circular Series dependences are not allowed");
  }
  // After both refusals A still has no source.
  EXPECT_EQ(A->DataSource(), nullptr);

  TChartSeries Lone(nullptr);
  TComponent NotASeries(nullptr);
  try {
    // The component is not a series either, but the missing chart is reported first.
    Lone.SetDataSource(&NotASeries);
    FAIL() << "accepted without a chart";
  } catch (const ChartException& E) {
    EXPECT_EQ(E.Message(), "No ParentChart to validate DataSource");
  }
}

TEST(Series, SampleValues) {
  TChartSeries S(nullptr);
  EXPECT_THROW(S.FillSampleValues(-1), ChartException);
  // Zero asks for the default number of points, 25, whereas a negative count is refused.
  S.FillSampleValues(0);
  ASSERT_EQ(S.PointCount(), 25);
  for (Integer I = 0; I < 25; ++I) {
    EXPECT_GE(S.YValueAt(I), 0);
    EXPECT_EQ(S.XValueAt(I), I);
  }
}

TEST(Series, ABlockAddsWhatPointByPointWouldAndIsRefusedWherePointsMustGoOneByOne) {
  // Rows interleave the three values, so each column is read from its field in the first row with
  // the row's size as the step.
  struct TRow {
    Double X, Y, Extra;
  };
  const std::vector<TRow> Rows = {{0, 5, 7}, {1, 6, 8}, {9, 4, 9}};
  const std::vector<TColor> Colours = {clRed, clDefault, clBlue};
  // Each call gives an equal starting series: unordered X, a third value list at index 2 after X
  // and Y, and one point already stored.
  auto Make = [] {
    auto S = std::make_unique<TChartSeries>(nullptr);
    S->XValues()->SetOrder(loNone);
    new TChartValueList(S.get(), "extra");
    // A pending value is what a list stores when a point is added without a value for it.
    S->ValueLists()->ValueListAt(2)->PendingValue = -1;
    S->AppendXY(-1, 0);  // a point before the block
    return S;
  };
  auto OneByOne = Make();
  for (size_t K = 0; K < Rows.size(); ++K) {
    // AppendXY carries only X and Y, so the extra value has to be put in place before each call.
    OneByOne->ValueLists()->ValueListAt(2)->PendingValue = Rows[K].Extra;
    OneByOne->AppendXY(Rows[K].X, Rows[K].Y, "", Colours[K]);
  }
  auto Block = Make();
  // The columns name lists of this one series and point into Rows, so both must outlive their use.
  const std::vector<TChartSeries::TValueColumn> Columns = {
      {Block->XValues(), &Rows[0].X, sizeof(TRow)},
      {Block->YValues(), &Rows[0].Y, sizeof(TRow)},
      {Block->ValueLists()->ValueListAt(2), &Rows[0].Extra, sizeof(TRow)}};
  ASSERT_TRUE(Block->AppendBlock(3, Columns, Colours.data()));
  EXPECT_EQ(XsOf(Block.get()), XsOf(OneByOne.get()));
  EXPECT_EQ(YsOf(Block.get()), YsOf(OneByOne.get()));
  for (Integer I = 0; I < 4; ++I) {
    EXPECT_EQ(Block->ValueLists()->ValueListAt(2)->ValueAt(I), OneByOne->ValueLists()->ValueListAt(2)->ValueAt(I));
    EXPECT_EQ(Block->StoredPointColor(I), OneByOne->StoredPointColor(I)) << I;
  }
  // X was 0, 1 (the index sequence) until the block's 9.
  EXPECT_FALSE(Block->XValues()->IsIndexSequence());
  auto Plain = Make();
  const std::vector<TChartSeries::TValueColumn> YOnly = {{Plain->YValues(), &Rows[0].Y, sizeof(TRow)}};
  // No colours are passed, and the series must then not start a colour column.
  ASSERT_TRUE(Plain->AppendBlock(3, YOnly, nullptr));
  EXPECT_EQ(XsOf(Plain.get()), (std::vector<Double>{-1, -1, -1, -1}));  // X takes its pending value, the last added
  EXPECT_FALSE(Plain->HasPointColors());

  // Each of these needs the points one at a time: nothing is added.
  const std::function<void(TChartSeries&)> Refusals[] = {
      [](TChartSeries& S) { S.XValues()->SetOrder(loAscending); },
      [](TChartSeries& S) { S.StorePointLabel(0, "first"); },
      [](TChartSeries& S) { S.OnAfterAdd = [](TChartSeries*, Integer) {}; },
  };
  for (const auto& Refuse : Refusals) {
    auto S = Make();
    Refuse(*S);
    EXPECT_FALSE(S->AppendBlock(3, {{S->YValues(), &Rows[0].Y, sizeof(TRow)}}, nullptr));
    EXPECT_EQ(S->PointCount(), 1);
  }
  auto Other = Make();
  // The columns belong to the lists of Block, so another series must turn them down even though it
  // is built the same way.
  EXPECT_FALSE(Other->AppendBlock(3, Columns, nullptr)) << "another series' list";
}
