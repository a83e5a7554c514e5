// Integer lists with their change notice and the list of sort columns.
#include "grid/support/ZizIvi.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// Checks the comma text and change notices of the integer list, and the sort list that packs a
// column and its direction into one Integer. The two constructor numbers of the first list come
// back in its notices.
TEST(IntList, CommaTextRoundTripAndABadItemLeavesTheListAsItWas) {
  TIntList L(3, 4);
  Integer Notices = 0;
  L.SetOnChange([&](TObject*, Integer C, Integer R) {
    EXPECT_EQ(C, 3);
    EXPECT_EQ(R, 4);
    ++Notices;
  });
  EXPECT_EQ(L.AsCommaText(), "");
  L.SetAsCommaText("5, -12,0");
  EXPECT_EQ(L.AsCommaText(), "5,-12,0");
  EXPECT_EQ(Notices, 3);
  EXPECT_THROW(L.SetAsCommaText("1,x,3"), EConvertError);
  EXPECT_EQ(L.AsCommaText(), "5,-12,0");
  L.InsertValue(0, 9);  // no notice
  EXPECT_EQ(Notices, 3);
  // The list now holds four items, 9, 5, -12 and 0, so 4 is the first index past the end.
  EXPECT_THROW(L.Values(4), EListError);
}

TEST(SortIndexList, DirectionsLiveInTheTopBit) {
  TSortIndexList L;
  L.AddSortColumn(0, false);
  L.AddSortColumn(7, true);
  // False adds a descending column, which sets the top bit; ascending column 7 is stored as plain
  // 7.
  EXPECT_EQ(Cardinal(L.Values(0)), 0x80000000u);
  EXPECT_EQ(L.FindSortColumn(0), 0);
  EXPECT_EQ(L.FindSortColumn(7), 1);
  EXPECT_EQ(L.FindSortColumn(2), -1);
  L.ToggleSortColumn(7);
  EXPECT_TRUE(TSortIndexList::Descending(L.Values(1)));
  L.ToggleSortColumn(7);
  EXPECT_EQ(L.Values(1), 7);
  L.ToggleSortColumn(3);  // absent: nothing
  EXPECT_EQ(L.Count(), 2);
}

}  // namespace
