/*
 * Checks the bar's arrangement arithmetic on plain rectangles, with no widget involved.
 * SortDockItems turns a list of items into an order of indices, and the layout calls take that
 * order along with the items. LayoutDocked and LayoutWrapped write the new places into the items
 * themselves, so the tests read results both from the returned value and from the changed vector.
 * Expected numbers follow from the button sizes, chiefly 32 or 30 pixels square.
 */
#include "skin/dock_bar_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace qx {
namespace {

TDockItem Button(int left, int top, int w = 32, int h = 32) { return {left, top, w, h, true, false, false}; }

TEST(DockBarOrder, ReadingOrderOfRowsAndColumns) {
  struct Case {
    const char* what;
    std::vector<TDockItem> items;
    // Indices into items in the order they are read, not the rank of each item: Lefts 70, 0, 35
    // give {1, 2, 0}.
    std::vector<int> order;
  };
  const Case cases[] = {
      {"one row by Left", {Button(70, 0), Button(0, 0), Button(35, 0)}, {1, 2, 0}},
      {"centres closer than half a row are one row", {Button(40, 15), Button(0, 0), Button(80, 3)}, {1, 0, 2}},
      {"a clearly lower button comes after the row above", {Button(0, 40), Button(100, 0), Button(50, 0)}, {2, 1, 0}},
      {"two rows", {Button(40, 40), Button(0, 40), Button(40, 0), Button(0, 0)}, {3, 2, 1, 0}},
      {"a hidden control keeps its place in the order", {Button(60, 0), {30, 0, 32, 32, false, false, false}, Button(0, 0)}, {2, 1, 0}},
      {"controls scrolled out of a column keep their order", {Button(0, -494), Button(0, -500), Button(0, -497)}, {1, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SortDockItems(c.items), c.order);
  }
}

TEST(DockBarOrder, AnyComparisonEndsInAPermutation) {
  // Buttons strewn so that "same row" is not transitive, and comparisons that
  // answer at random: the sort must stay in range and lose nothing.
  std::mt19937 rng(12345);
  for (int round = 0; round < 300; ++round) {
    // n may be 0, so the empty list is covered too.
    const int n = static_cast<int>(rng() % 40);
    std::vector<TDockItem> items;
    for (int i = 0; i < n; ++i)
      items.push_back(Button(static_cast<int>(rng() % 200), static_cast<int>(rng() % 60), 10 + static_cast<int>(rng() % 30),
                             5 + static_cast<int>(rng() % 30)));
    std::vector<int> order = SortDockItems(items);
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < n; ++i) ASSERT_EQ(sorted[static_cast<std::size_t>(i)], i);

    std::vector<int> wild(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) wild[static_cast<std::size_t>(i)] = i;
    // The answers -1, 0 and 1 come without regard to the two indices, so the same pair may compare
    // differently each time. The sort may therefore not count on a consistent order to stop its
    // scans.
    QuickSortIndices(wild, [&](int, int) { return static_cast<int>(rng() % 3) - 1; });
    std::sort(wild.begin(), wild.end());
    for (int i = 0; i < n; ++i) ASSERT_EQ(wild[static_cast<std::size_t>(i)], i);
  }
}

std::vector<TDockItem> SixButtons() {
  std::vector<TDockItem> items;
  for (int i = 0; i < 6; ++i) items.push_back(Button(i * 32, 0));
  return items;
}

TEST(DockBarOverflow, MoreButtonSetsSurplusAside) {
  TDockLayoutParams p;
  p.Overflow = TOverflow::More;
  auto items = SixButtons();
  const auto order = SortDockItems(items);
  // A 210-pixel bar with a 4-pixel border: R is 202 wide and all fit.
  TDockedLayout fits = LayoutDocked(items, order, {4, 4, 206, 36}, true, p, true);
  // Six buttons of 32 make 192, and the measure counts one pixel more. The fit is judged against
  // the whole 202 pixels: less the 12 of a more button only 190 would remain, and the bar would
  // overflow.
  EXPECT_EQ(fits.Measured.Width, 193);
  EXPECT_FALSE(fits.Overflows);
  EXPECT_EQ(fits.More, TLayoutRect{});
  EXPECT_FALSE(fits.MoreEnabled);
  EXPECT_TRUE(fits.Hidden.empty());

  // The same items and order serve again: places are worked out anew from the order and the
  // rectangle, not from where the last call left the items.
  TDockedLayout narrow = LayoutDocked(items, order, {0, 0, 150, 32}, true, p, true);
  EXPECT_EQ(narrow.More, (TLayoutRect{138, 0, 150, 32}));
  // The more button takes 12 of the 150 pixels. Four buttons end at 128, but a fifth would end at
  // 160, past 138.
  EXPECT_EQ(narrow.Room.Width(), 138);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(items[static_cast<std::size_t>(i)].Left, i * 32);
  // A surplus button goes 500 pixels beyond the place it would have had, so the surplus keeps its
  // order.
  EXPECT_EQ(items[4].Left, 128 + 500);
  EXPECT_EQ(items[5].Left, 160 + 500);
  ASSERT_EQ(narrow.Hidden.size(), 2u);
  EXPECT_EQ(narrow.Hidden[0].Index, 4);
  EXPECT_EQ(narrow.Hidden[1].Left, 660);
  EXPECT_TRUE(narrow.MoreEnabled);
}

TEST(DockBarOverflow, ScrollButtons) {
  TDockLayoutParams p;
  p.Overflow = TOverflow::Scroll;
  p.ScrollOffset = 2;
  auto items = SixButtons();
  const auto order = SortDockItems(items);
  TDockedLayout l = LayoutDocked(items, order, {0, 0, 150, 32}, true, p, true);
  EXPECT_EQ(l.Back, (TLayoutRect{0, 0, 12, 32}));
  EXPECT_EQ(l.Forward, (TLayoutRect{138, 0, 150, 32}));
  EXPECT_TRUE(l.BackEnabled);
  // Controls scrolled past are parked before the bar, 3 pixels apart, so that a later sort by
  // position still finds them in sequence.
  EXPECT_EQ(items[0].Left, -500);
  EXPECT_EQ(items[1].Left, 3 - 500);
  EXPECT_EQ(items[2].Left, 12);  // the first one after the back button
  // After the back button the controls stand at 12, 44, 76 and 108; the last would end at 140,
  // past the forward button's start at 138.
  EXPECT_EQ(items[5].Left, 108 + 500);  // still past the forward button
  EXPECT_TRUE(l.ForwardEnabled);
  p.ScrollOffset = 0;
  l = LayoutDocked(items, order, {0, 0, 150, 32}, true, p, true);
  // At offset 0 the back button gives up its 12 pixels.
  EXPECT_EQ(l.Back.Width(), 0);
  EXPECT_FALSE(l.BackEnabled);
  EXPECT_TRUE(l.ForwardEnabled);

  // The same down a column.
  auto column = SixButtons();
  for (int i = 0; i < 6; ++i) column[static_cast<std::size_t>(i)] = Button(0, i * 32);
  p.ScrollOffset = 1;
  l = LayoutDocked(column, SortDockItems(column), {0, 0, 32, 150}, false, p, true);
  EXPECT_EQ(l.Back, (TLayoutRect{0, 0, 32, 12}));
  EXPECT_EQ(l.Forward, (TLayoutRect{0, 138, 32, 150}));
  EXPECT_EQ(column[1].Top, 12);
}

TEST(DockBarLayout, SeparatorsHiddenControlsAndThickness) {
  TDockLayoutParams p;
  std::vector<TDockItem> items = {Button(0, 0, 22, 22), {30, 0, 4, 4, true, true, false}, Button(40, 0, 22, 22),
                                  {70, 0, 22, 22, false, false, false}};
  const auto order = SortDockItems(items);
  LayoutDocked(items, order, {4, 4, 200, 26}, true, p, true);
  // The separator came in as 4 x 4: its width is replaced by the spacing and its height by that of
  // the row.
  EXPECT_EQ(items[1].Width, 10);  // a separator stands between neighbours
  EXPECT_EQ(items[1].Height, 22);
  EXPECT_FALSE(items[1].Horizontal);
  EXPECT_EQ(items[2].Left, 4 + 22 + 10);
  EXPECT_EQ(items[3].Left, items[2].Left + 1);  // under its visible neighbour
  EXPECT_EQ(items[3].Top, items[2].Top);
  EXPECT_EQ(DockThickness(RowHeightOf(items), 4), 30);
  // 22 and two borders of 4 make 30, while an empty bar would come to 8 and is held at the minimum
  // of 15.
  EXPECT_EQ(DockThickness(0, 4), 15);
}

TEST(DockBarFloating, ShapesAndSnapping) {
  TDockLayoutParams p;
  std::vector<TDockItem> items;
  for (int i = 0; i < 4; ++i) items.push_back(Button(i * 30, 0, 30, 30));
  const auto order = SortDockItems(items);
  const TDockMeasures m = Measure(items, p.SpacesSize, p.GapSize);
  EXPECT_EQ(m.TotalWidth, 121);
  EXPECT_EQ(m.MaxWidth, 30);
  const auto shapes = FloatShapes(items, order, p);
  // Three columns are left out: they need two rows just as two columns do, only wider.
  EXPECT_EQ(shapes, (std::vector<TLayoutSize>{{120, 30}, {60, 60}, {30, 120}}));
  // True compares heights: 70 is 10 from 60, but 40 from 30 and 50 from 120.
  EXPECT_EQ(SnapToShape(shapes, {100, 70}, true), (TLayoutSize{60, 60}));
  EXPECT_EQ(SnapToShape(shapes, {90, 10}, false), (TLayoutSize{120, 30}));  // 30 from both: fewer rows
  // With no shapes to choose from, the wanted size comes back unchanged.
  EXPECT_EQ(SnapToShape({}, {77, 33}, true), (TLayoutSize{77, 33}));
}

TEST(DockBarFloating, SeparatorAtARowEndBecomesALine) {
  TDockLayoutParams p;
  std::vector<TDockItem> items = {Button(0, 0, 30, 30), Button(30, 0, 30, 30), {60, 0, 10, 30, true, true, false},
                                  Button(70, 0, 30, 30), {100, 0, 30, 30, false, false, false}};
  const auto order = SortDockItems(items);
  // Two buttons and the separator fill 70 of the 80 pixels, so the next button wraps. The
  // separator then takes a line of its own, 10 high, between rows at 0 and 40, which makes the
  // height 70; the rectangle's own height of 0 sets no limit.
  const TLayoutSize s = LayoutWrapped(items, order, {0, 0, 80, 0}, p, true);
  EXPECT_TRUE(items[2].Horizontal);
  EXPECT_EQ(items[2].Top, 30);
  EXPECT_EQ(items[2].Width, 80);  // as wide as the window
  EXPECT_EQ(items[3].Left, 0);
  EXPECT_EQ(items[3].Top, 40);
  EXPECT_EQ(items[4].Left, 31);  // a hidden control lies just right of its neighbour
  EXPECT_EQ(s, (TLayoutSize{80, 70}));
}

}  // namespace
}  // namespace qx
