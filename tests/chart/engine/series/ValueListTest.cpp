/*
 * Exercises TChartValueList on its own, without a chart. Each test fills a fresh list through
 * StoreValue or another editing call and compares what the list reports with results worked out by
 * hand or by reading every value. The last test mixes editing calls in a pseudo-random order,
 * because an answer given without a walk can go wrong through one particular sequence of changes.
 */
#include "chart/engine/PlotEngine.h"

#include "tests/chart/engine/ChartEngineTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
std::vector<Double> ValuesOf(const TChartValueList& L) {
  std::vector<Double> V;
  for (Integer I = 0; I < L.ValueCount(); ++I) V.push_back(L.ValueAt(I));
  return V;
}
}  // namespace

TEST(ValueList, OrderedStoreKeepsInsertionOrderOfEqualValues) {
  const struct {
    TChartListOrder Order;
    std::vector<Double> In;
    std::vector<Double> Out;
    // The positions StoreValue returned, in storing order. Storing 5, 3, 5, 4 ascending gives 0,
    // 0, 2, 1: the second 5 goes behind the first, to 2 and not 1, and only this index tells the
    // equal values apart.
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
  // Brings the count to 1001, one more than the first block of 1000 holds.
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
  // Doubling from 2000 passes 201001 values at 256000, after 7 reallocations; steps of 1000 would
  // take about 200.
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
  // The statistics were read just before, so a stale cache would still answer 5 and -2 here.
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
  // Position 4, the count, would be a plain append; 5 would leave a gap.
  EXPECT_THROW(L.InsertValueAt(5, 0), ERangeError);
  try {
    // Two values remain from position 2 on, so asking for three must fail.
    L.RemoveRange(2, 3);
    FAIL() << "no assertion";
  } catch (const EAssertionFailed& E) {
    EXPECT_NE(E.Message().find("Quantity of data to delete must be less than Count."), std::string::npos);
  }
  EXPECT_THROW(L.SetValueCount(-1), EAssertionFailed);
  L.RemoveRange(1, 2);
  // Also shows that the rejected calls above left the four values untouched.
  EXPECT_EQ(ValuesOf(L), (std::vector<Double>{1, 4}));
}

TEST(ValueList, FindAndRotate) {
  TChartValueList L(nullptr, "Y");
  for (Double V : {7.0, 8.0, 7.0, 9.0}) L.StoreValue(V);
  EXPECT_EQ(L.FindValueIndex(7), 0);
  EXPECT_EQ(L.FindValueInRange(1, 3, 7), 2);
  // A range whose start lies behind its end counts as empty and finds nothing.
  EXPECT_EQ(L.FindValueInRange(3, 1, 7), -1);
  EXPECT_EQ(L.FindValueIndex(1), -1);
  L.RotateFirstToEnd();
  EXPECT_EQ(ValuesOf(L), (std::vector<Double>{8, 7, 9, 7}));
}

// Whether the list holds just the point indexes is answered without a walk;
// a long run of mixed changes, most of them keeping or restoring the index
// sequence, must always agree with looking at every value.
TEST(ValueList, IndexSequenceFollowsEveryChange) {
  TChartValueList L(nullptr, "X");
  const auto Walked = [&L] {
    // An empty list passes as an index sequence.
    for (Integer I = 0; I < L.ValueCount(); ++I)
      if (L.ValueAt(I) != I) return false;
    return true;
  };
  uint32_t Seed = 12345;
  const auto Next = [&Seed](uint32_t N) {
    // A linear congruential generator with a fixed seed, so a failing step number fails again on
    // the next run. The low bits of such a generator repeat quickly, hence the shift. N must not
    // be 0, which is why the cases below test the count before drawing an index.
    Seed = Seed * 1103515245u + 12345u;
    return (Seed >> 8) % N;
  };
  Integer SawYes = 0, SawNo = 0;
  for (Integer Step = 0; Step < 20000; ++Step) {
    const Integer N = L.ValueCount();
    const auto Index = [&](Integer Limit) { return static_cast<Integer>(Next(static_cast<uint32_t>(Limit))); };
    // Mostly a value equal to its place, sometimes one beside it.
    const auto ValueFor = [&](Integer Place) { return Next(4) == 0 ? Place + 1.0 : static_cast<Double>(Place); };
    std::string Op;
    switch (Next(12)) {
      case 0: case 1: case 2:
        Op = "store";
        L.SetOrder(Next(3) == 0 ? loAscending : loNone);
        L.StoreValue(ValueFor(N));
        break;
      case 3:
        Op = "insert";
        if (N > 0 && Next(2)) { const Integer I = Index(N + 1); L.InsertValueAt(I, ValueFor(I)); }
        else L.InsertValueAt(N, ValueFor(N));
        break;
      case 4:
        Op = "remove";
        if (N > 0) L.RemoveValueAt(Next(2) ? N - 1 : Index(N));
        break;
      case 5:
        Op = "range";
        // S is at most N - 2; the removal takes either the whole tail from S or a single value.
        if (N > 1) { const Integer S = Index(N - 1); L.RemoveRange(S, Next(2) ? N - S : 1); }
        break;
      case 6: case 7:
        Op = "set";
        if (N > 0) { const Integer I = Index(N); L.SetValueAt(I, ValueFor(I)); }
        break;
      case 8:
        Op = "count";
        // Growth stops at the capacity, and the walk judges whatever the added place holds.
        if (N > 0) L.SetValueCount(Next(2) ? N - 1 : std::min(L.Capacity(), N + 1));
        break;
      case 9:
        Op = "exchange";
        if (N > 1) L.ExchangeValues(Index(N), Index(N));
        break;
      case 10:
        Op = Next(2) ? "rotate" : "sort";
        if (Op == "rotate") L.RotateFirstToEnd();
        else { L.SetOrder(Next(2) ? loAscending : loDescending); L.SortByOrder(); }
        break;
      default:
        Op = Next(4) == 0 ? "empty" : "fill";
        if (Op == "empty") L.EmptyValues();
        else L.FillSequence();
        break;
    }
    // Not asked after every change: several changes in a row must also hold.
    if (Next(3) == 0) continue;
    const bool Expected = Walked();
    ASSERT_EQ(L.IsIndexSequence(), Expected) << "step " << Step << " after " << Op << " of " << L.ValueCount();
    (Expected ? SawYes : SawNo)++;
  }
  // Both answers must occur often, or agreement would prove little.
  EXPECT_GT(SawYes, 100);
  EXPECT_GT(SawNo, 100);
}
