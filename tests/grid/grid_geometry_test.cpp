// The grid's geometry rules: the column map, the fixed-row rules, the
// stretched column, the proportional thumb and the stored column widths.
#include "grid/grid_geometry.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/core/ini_file.h"
#include "tests/common/scratch_dir.h"

namespace qx::grid {
namespace {

TEST(ColumnMap, HiddenRealColumn) {
  TColumnMap map;
  EXPECT_EQ(map.RealColIndex(1), 1);
  map.SetVisible(1, false);
  EXPECT_EQ(map.HiddenCount(), 1);
  struct Case {
    int displayed, real;
  } cases[] = {{0, 0}, {1, 2}, {2, 3}, {256, 256}};
  for (const Case& c : cases) EXPECT_EQ(map.RealColIndex(c.displayed), c.real) << c.displayed;
  EXPECT_EQ(map.DisplColIndex(3), 2);
  EXPECT_EQ(map.DisplColIndex(0), 0);
  map.SetVisible(1, true);
  EXPECT_EQ(map.HiddenCount(), 0);
  EXPECT_EQ(map.RealColIndex(1), 1);
}

TEST(FixedRules, Table) {
  EXPECT_EQ(FixedCountRead(0, true), 1);
  EXPECT_EQ(FixedCountRead(0, false), 0);
  EXPECT_EQ(FixedCountRead(2, true), 2);
  EXPECT_EQ(FixedCountAfterCount(2, 0, true), 1);
  EXPECT_EQ(FixedCountAfterCount(1, 0, true), 0);
  EXPECT_EQ(FixedCountAfterCount(5, 0, false), 0);
  struct Case {
    int col, row, colCount, rowCount;
    bool colAlways, rowAlways, fixed;
  } cases[] = {
      {3, 0, 5, 1, false, true, true},  {3, 0, 5, 2, false, true, false}, {0, 3, 1, 5, true, false, true},
      {0, 3, 2, 5, true, false, false}, {0, 0, 1, 1, false, false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsFixedCellRule(c.col, c.row, c.colCount, c.rowCount, c.colAlways, c.rowAlways), c.fixed)
        << c.col << "," << c.row;
}

TEST(ScrollMaths, StretchPageReleaseAndHint) {
  EXPECT_EQ(StretchedLastColWidth({64, 64, 64}, 1, 300), 169);
  EXPECT_EQ(StretchedLastColWidth({64}, 1, 300), 300);
  EXPECT_EQ(StretchedLastColWidth({200, 200, 64}, 1, 300), -1);
  EXPECT_EQ(ProportionalPage(20, 100), 26);
  EXPECT_EQ(ProportionalReleasePosition(51, 5, 10), 101);  // page 64: round(51 * 127 / 64)
  EXPECT_EQ(ScrollHintIndex(0, 100, 20, 1), 1);
  EXPECT_EQ(ScrollHintIndex(127, 100, 20, 1), 80);
}

// The proportional bar: range 0..127 with a page of round(visible * 128 /
// count); the thumb travels 0 .. 128 - page, and both ends of its travel
// stand for both ends of the 0..127 scale.
TEST(ScrollMaths, ProportionalThumbTable) {
  struct Case {
    int visible, count, position;
    TProportionalThumb thumb;
    int travel;
  } cases[] = {
      {20, 100, 50, {0, 127, 26, 50}, 102},   // round(25.6)
      {20, 100, 128, {0, 127, 26, 0}, 102},   // outside the range reads as 0
      {20, 100, -1, {0, 127, 26, 0}, 102},
      {5, 10, 127, {0, 127, 64, 127}, 64},
      {10, 10, 0, {0, 127, 128, 0}, 0},       // all in view: no travel
      {3, 1000, 7, {0, 127, 0, 7}, 128},      // round(0.384)
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProportionalThumb(c.position, c.visible, c.count), c.thumb) << c.visible << "/" << c.count;
    EXPECT_EQ(ProportionalTravel(c.visible, c.count), c.travel) << c.visible << "/" << c.count;
  }
  // Thumb positions and the 0..127 scale, both ways, for 100 rows with 20 in view.
  struct Way {
    int thumb, scale;
  } ways[] = {{0, 0}, {102, 127}, {51, 64}, {1, 1}};
  for (const Way& w : ways) {
    EXPECT_EQ(ProportionalReleasePosition(w.thumb, 20, 100), w.scale) << w.thumb;
    EXPECT_EQ(ProportionalThumbPosition(w.scale, 20, 100), w.thumb) << w.scale;
  }
}

// Scroll offsets (rows past the fixed ones) on the 0..127 scale: a round
// trip gives the offset back, and a hint for the thumb at an offset names
// the row that then stands at the top.
TEST(ScrollMaths, OffsetsAndHintRows) {
  for (const int maxOffset : {1, 5, 79, 127, 300}) {
    for (int offset = 0; offset <= maxOffset; ++offset) {
      const int scale = OffsetToThumbScale(offset, maxOffset);
      ASSERT_GE(scale, 0);
      ASSERT_LE(scale, 127);
      if (maxOffset <= 127) {
        ASSERT_EQ(ThumbScaleToOffset(scale, maxOffset), offset) << offset << "/" << maxOffset;
      }
    }
    EXPECT_EQ(OffsetToThumbScale(maxOffset, maxOffset), 127);
  }
  EXPECT_EQ(OffsetToThumbScale(3, 0), 0);
  // 100 rows, 20 in view, 1 fixed: offsets 0..79, top rows 1..80.
  for (int offset = 0; offset <= 79; ++offset)
    ASSERT_EQ(ScrollHintIndex(OffsetToThumbScale(offset, 79), 100, 20, 1), offset + 1) << offset;
  struct Shown {
    TScrollHintType type;
    bool vertical, horizontal;
  } shown[] = {{TScrollHintType::shNone, false, false},
               {TScrollHintType::shVertical, true, false},
               {TScrollHintType::shHorizontal, false, true},
               {TScrollHintType::shBoth, true, true}};
  for (const Shown& s : shown) {
    EXPECT_EQ(ScrollHintShown(s.type, true), s.vertical);
    EXPECT_EQ(ScrollHintShown(s.type, false), s.horizontal);
  }
}

TEST(HeadersAndHints, Texts) {
  EXPECT_EQ(HeaderCellText("a\\nb"), "a\rb");
  EXPECT_EQ(HeaderCellText("a\\"), "a\\");
  EXPECT_EQ(HeaderCellText("plain"), "plain");
  EXPECT_EQ(ScrollHintText(true, 12), "Row : 12");
  EXPECT_EQ(ScrollHintText(false, 3), "Col : 3");
}

TEST(ColumnWidths, SavedAsColNAndRestoredOnlyWhereStored) {
  qx::testing::ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  for (TColumnSizeLocation where : {TColumnSizeLocation::clIniFile, TColumnSizeLocation::clRegistry}) {
    TColumnWidthStoreSettings s;
    s.Location = where;
    s.Section = "Widths";
    const std::string file = (dir.path() / "store.ini").string();
    s.Key = where == TColumnSizeLocation::clIniFile ? file : "Software\\Grid";
    s.RegistryFile = file;
    SaveColumnWidths(s, {10, 20, 30});
    std::map<int, int> got;
    LoadColumnWidths(s, 3, [&](int c, int w) { got[c] = w; });
    EXPECT_EQ(got, (std::map<int, int>{{0, 10}, {1, 20}, {2, 30}}));
    std::filesystem::remove(file);
  }
  const std::string file = (dir.path() / "only.ini").string();
  {
    TIniFile ini(file);
    ini.WriteInteger("Widths", "Col1", 80);
  }
  TColumnWidthStoreSettings s{file, "Widths", TColumnSizeLocation::clIniFile, {}};
  std::map<int, int> got;
  LoadColumnWidths(s, 3, [&](int c, int w) { got[c] = w; });
  EXPECT_EQ(got, (std::map<int, int>{{1, 80}}));
  s.Key.clear();
  SaveColumnWidths(s, {1, 2, 3});
  EXPECT_EQ(TIniFile(file).ReadInteger("Widths", "Col0", -1), -1);
}

}  // namespace
}  // namespace qx::grid
