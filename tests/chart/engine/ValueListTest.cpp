/*
 * Exercises the value list on its own, with no chart around it: ordered insertion, growth of the
 * storage, cached statistics, range checks, searching and rotating. Each test fills a list through
 * StoreValue, then compares the contents or the positions it reports. The list computes its
 * statistics on demand, so the tests read them, change a value and read them again.
 */
#include "chart/engine/PlotEngine.h"

#include "ChartEngineTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
std::vector<Double> ValuesOf(const TChartValueList& L) {
  std::vector<Double> V;
  for (Integer I = 0; I < L.ValueCount(); ++I) V.push_back(L.ValueAt(I));
  return V;
}
}  // namespace

// StoreValue returns the place the value took. Ascending 5, 3, 5, 4: the first 5 goes to 0, 3
// pushes in at 0, the second 5 lands behind its equal at 2, and 4 goes to 1.
TEST(ValueList, OrderedStoreKeepsInsertionOrderOfEqualValues) {
  const struct {
    TChartListOrder Order;
    std::vector<Double> In;
    std::vector<Double> Out;
    std::vector<Integer> Indexes;
  } Cases[] = {
      {loAscending, {5, 3, 5, 4}, {3, 4, 5, 5}, {0, 0, 2, 1}},
      {loDescending, {1, 3, 2}, {3, 2, 1}, {0, 0, 1}},
      {loNone, {2, 9, 1}, {2, 9, 1}, {0, 1, 2}},
  };
  for (const auto& C : Cases) {
    TChartValueList L(nullptr, "X");
    L.SetOrder(C.Order);
    std::vector<Integer> Indexes;
    for (Double V : C.In) Indexes.push_back(L.StoreValue(V));
    EXPECT_EQ(ValuesOf(L), C.Out) << "order " << C.Order;
    EXPECT_EQ(Indexes, C.Indexes) << "order " << C.Order;
  }
}

TEST(ValueList, GrowsGeometrically) {
  TChartValueList L(nullptr, "Y");
  L.StoreValue(1);
  EXPECT_EQ(L.Capacity(), 1000);
  for (Integer I = 1; I < 1001; ++I) L.StoreValue(I);
  EXPECT_EQ(L.Capacity(), 2000);
  // Far beyond the fixed step: the capacity at least doubles, so a long
  // series costs only a handful of reallocations.
  Integer Reallocations = 0, Last = L.Capacity();
  for (Integer I = 0; I < 200000; ++I) {
    L.StoreValue(I);
    if (L.Capacity() != Last) {
      ++Reallocations;
      Last = L.Capacity();
    }
  }
  // Doubling from 2000 passes the 201,001 stored values after seven steps, at 256,000. Growing by
  // a fixed 1000 would take about 200.
  EXPECT_LE(Reallocations, 8);
}

TEST(ValueList, StatisticsAreCachedAndRefreshedAfterChanges) {
  TChartValueList L(nullptr, "Y");
  EXPECT_EQ(L.HighestValue(), 0);
  EXPECT_EQ(L.LowestValue(), 0);
  L.StoreValue(-2);
  L.StoreValue(5);
  EXPECT_EQ(L.SumOfAbsValues(), 7);
  EXPECT_EQ(L.SumOfValues(), 3);
  EXPECT_EQ(L.ValueRange(), 7);
  // Overwriting -2 moves both extremes, so the cached results must be dropped: the lowest becomes
  // 5, the highest 10.
  L.SetValueAt(0, 10);
  EXPECT_EQ(L.HighestValue(), 10);
  EXPECT_EQ(L.LowestValue(), 5);
}

TEST(ValueList, RangeErrorsAndAssertions) {
  TChartValueList L(nullptr, "Y");
  for (Double V : {1.0, 2.0, 3.0, 4.0}) L.StoreValue(V);
  EXPECT_THROW(L.ValueAt(-1), ERangeError);
  EXPECT_THROW(L.ValueAt(4), ERangeError);
  EXPECT_THROW(L.RemoveValueAt(-1), ERangeError);
  EXPECT_THROW(L.InsertValueAt(5, 0), ERangeError);
  try {
    L.RemoveRange(2, 3);
    FAIL() << "no assertion";
  } catch (const EAssertionFailed& E) {
    EXPECT_NE(E.Message().find("Quantity of data to delete must be less than Count."), std::string::npos);
  }
  EXPECT_THROW(L.SetValueCount(-1), EAssertionFailed);
  L.RemoveRange(1, 2);
  EXPECT_EQ(ValuesOf(L), (std::vector<Double>{1, 4}));
}

TEST(ValueList, FindAndRotate) {
  TChartValueList L(nullptr, "Y");
  for (Double V : {7.0, 8.0, 7.0, 9.0}) L.StoreValue(V);
  EXPECT_EQ(L.FindValueIndex(7), 0);
  EXPECT_EQ(L.FindValueInRange(1, 3, 7), 2);
  // A start past the end is an empty range, not an error.
  EXPECT_EQ(L.FindValueInRange(3, 1, 7), -1);
  EXPECT_EQ(L.FindValueIndex(1), -1);
  L.RotateFirstToEnd();
  EXPECT_EQ(ValuesOf(L), (std::vector<Double>{8, 7, 9, 7}));
}
