// The grid's integer lists and the sort order.
#include "grid/int_lists.h"

#include <gtest/gtest.h>

namespace qx::grid {
namespace {

// Checks that TIntList reports Add and SetItem through OnChange with the column and row from its
// constructor, and that TSortIndexList packs an index and a flag into one integer, which lookups
// must see through.
TEST(IntListTest, ChangesAreReportedWithColumnAndRow) {
  TIntList l(3, 4);
  std::vector<std::pair<int, int>> seen;
  l.OnChange = [&](TIntList* sender, std::int32_t c, std::int32_t r) {
    EXPECT_EQ(sender, &l);
    seen.emplace_back(c, r);
  };
  EXPECT_EQ(l.Add(7), 0);
  EXPECT_EQ(l.Add(-1), 1);
  l.SetItem(0, 9);
  EXPECT_EQ(l.Item(0), 9);
  EXPECT_EQ(l.Item(1), -1);
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], std::make_pair(3, 4));
}

TEST(SortIndexListTest, FindAndToggle) {
  TSortIndexList l;
  l.AddSortIndex(2, true);
  l.AddSortIndex(5, false);
  EXPECT_EQ(l.FindSortIndex(2), 0);
  EXPECT_EQ(l.FindSortIndex(5), 1);
  EXPECT_EQ(l.FindSortIndex(7), -1);
  // Passing false sets the top bit over 5, so the signed item is negative; toggling flips that
  // bit.
  EXPECT_EQ(static_cast<std::uint32_t>(l.Item(1)), 0x80000005u);
  int changes = 0;
  l.OnChange = [&](TIntList*, std::int32_t, std::int32_t) { ++changes; };
  l.ToggleSortIndex(5);
  EXPECT_EQ(l.Item(1), 5);
  EXPECT_EQ(changes, 1);
  l.ToggleSortIndex(5);
  EXPECT_EQ(static_cast<std::uint32_t>(l.Item(1)), 0x80000005u);
  EXPECT_EQ(changes, 2);
  // An index that was never added reports no change.
  l.ToggleSortIndex(9);
  EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace qx::grid
