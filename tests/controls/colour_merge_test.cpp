// The memo's own stretches, the merge by z-order into runs, the hot-spot
// test under the pointer and the caret-line rule.
#include "controls/colour_merge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qx {
namespace {

// Checks how separate stretches of text become the runs to paint: scanners report hot spots and
// tabs as descriptors, and MergeKeyDescriptors flattens overlapping ones by z-order. Expected
// lists are built with D, whose start and end are both inclusive, so D(7, 7) covers one character.
// Further tests look up the hot spot at a column and the caret-line rule.
TKeyDescr D(int start, int end, TColor color, int z, int keyword = 0) {
  TKeyDescr d;
  d.KeyStart = start;
  d.KeyEnd = end;
  d.KeyColor = color;
  d.ZOrder = static_cast<std::uint8_t>(z);
  d.IsKeyword = static_cast<std::uint8_t>(keyword);
  return d;
}

// A covered stretch resumes after the one above it ends: gray 0 to 9 at z-order 1 under blue 3 to
// 5 at 5 comes out as 0 to 2, 3 to 5 and 6 to 9.
TEST(ColourMergeTest, MergeTable) {
  struct Case {
    const char* name;
    std::vector<TKeyDescr> in;
    std::vector<TKeyDescr> want;
  } cases[] = {
      {"a keyword inside a stretch of a higher z-order takes its colour",
       {D(0, 9, clGray, 5), D(3, 5, clBlue, 1, 1)},
       {D(0, 9, clGray, 5)}},
      {"a keyword above a stretch of a lower z-order keeps its own",
       {D(0, 9, clGray, 1), D(3, 5, clBlue, 5, 1)},
       {D(0, 2, clGray, 1), D(3, 5, clBlue, 5, 1), D(6, 9, clGray, 1)}},
      {"with equal z-orders the later stretch wins",
       {D(0, 4, clRed, 2), D(2, 6, clGreen, 2)},
       {D(0, 1, clRed, 2), D(2, 6, clGreen, 2)}},
      {"gaps stay plain", {D(0, 1, clRed, 0), D(5, 6, clRed, 0)}, {D(0, 1, clRed, 0), D(5, 6, clRed, 0)}},
      {"free, reversed and negative stretches are ignored",
       {D(kFreeKey, 3, clRed, 0), D(5, 4, clRed, 0), D(-3, 2, clRed, 0), D(7, 7, clBlue, 0)},
       {D(7, 7, clBlue, 0)}},
      {"the selection covers what lies under it",
       {D(0, 9, clRed, 3), D(4, 5, 0, kZSelection)},
       {D(0, 3, clRed, 3), D(4, 5, 0, kZSelection), D(6, 9, clRed, 3)}},
  };
  for (const Case& c : cases) EXPECT_EQ(MergeKeyDescriptors(c.in), c.want) << c.name;
  EXPECT_TRUE(MergeKeyDescriptors({}).empty());
}

TEST(ColourMergeTest, ColouringStopsAtTheSpanBound) {
  // A stretch far beyond the bound is left plain, one across it is cut.
  const auto runs = MergeKeyDescriptors({D(0, 2, clRed, 0), D(5, 40000, clBlue, 0), D(2000000, 2000001, clRed, 0)});
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1], D(5, kMaxColourSpan - 1, clBlue, 0));
  // The bound counts from the first stretch's start, not from position 0: 10 + 5 - 1 = 14 is the
  // last coloured position.
  const auto small = MergeKeyDescriptors({D(10, 20, clRed, 0)}, 5);
  EXPECT_EQ(small, (std::vector<TKeyDescr>{D(10, 14, clRed, 0)}));
}

TEST(ColourMergeTest, HotSpots) {
  // A hex escape takes in every hex digit that follows, so the text behind a marker must not start
  // with a digit or a letter from a to f.
  const std::string text = "see \x1Ehelp\x1F and \x1Eopen";
  std::vector<TKeyDescr> out;
  ScanHotSpots(text, 0, '\x1E', '\x1F', clBlue, clWindow, out);
  // The unclosed second begin marker gives nothing.
  EXPECT_EQ(out, (std::vector<TKeyDescr>{D(4, 4, clWindow, kZHotSpotMarker), D(5, 8, clBlue, kZHotSpotText),
                                         D(9, 9, clWindow, kZHotSpotMarker)}));
  out.clear();
  ScanHotSpots(text, 0, '\0', '\x1F', clBlue, clWindow, out);
  EXPECT_TRUE(out.empty());
}

TEST(ColourMergeTest, Tabs) {
  std::vector<TKeyDescr> out;
  // The 2 is the index where the scan starts, not an offset: the tab at 1 is skipped and the one
  // at 3 keeps its position in the whole text.
  ScanTabs("a\tb\t", 2, clWhite, out);
  EXPECT_EQ(out, (std::vector<TKeyDescr>{D(3, 3, clWhite, kZTab)}));
}

TEST(ColourMergeTest, HotSpotUnderThePointer) {
  const std::string line = "see \x1Ehelp\x1F and \x1Emore\x1F";
  struct Case {
    // The begin marker belongs to the hot spot and the end marker does not: column 4 gives help,
    // column 9 nothing.
    int column;
    const char* want;  // nullptr: not over a hot spot
  } cases[] = {
      {0, nullptr}, {3, nullptr},  {4, "help"},  {5, "help"},   {8, "help"},
      {9, nullptr}, {11, nullptr}, {16, "more"}, {20, nullptr}, {-1, nullptr},
  };
  for (const Case& c : cases) {
    const auto got = HotSpotAt(line, c.column, '\x1E', '\x1F');
    if (!c.want)
      EXPECT_FALSE(got.has_value()) << c.column;
    else
      EXPECT_EQ(got.value_or("<none>"), c.want) << c.column;
  }
  // The same character on both sides.
  EXPECT_EQ(HotSpotAt("a |link| b", 4, '|', '|').value_or("<none>"), "link");
}

// The length must grow by exactly one with the line unchanged.
TEST(ColourMergeTest, OnlyTheCaretLineAfterTypingOneCharacter) {
  EXPECT_TRUE(ChangeNeedsOnlyCaretLine(3, 40, 3, 41));
  EXPECT_FALSE(ChangeNeedsOnlyCaretLine(3, 40, 4, 41));
  EXPECT_FALSE(ChangeNeedsOnlyCaretLine(3, 40, 3, 42));
  EXPECT_FALSE(ChangeNeedsOnlyCaretLine(3, 40, 3, 39));
}

}  // namespace
}  // namespace qx
