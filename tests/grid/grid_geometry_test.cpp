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

TEST(HeadersAndHints, Texts) {
  EXPECT_EQ(HeaderCellText("a\\nb"), "a\rb");
  EXPECT_EQ(HeaderCellText("a\\"), "a\\");
  EXPECT_EQ(HeaderCellText("plain"), "plain");
  EXPECT_EQ(ScrollHintText(true, 12), "Row : 12");
  EXPECT_EQ(ScrollHintText(false, 3), "Col : 3");
}

TEST(ColumnWidths, SavedAsColNAndRestoredOnlyWhereStored) {
  testing::ScratchDir dir;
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
