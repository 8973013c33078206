// The grid's cell model: graphics and their ownership, typed reads, rows
// inserted, removed and cleared, hidden rows, nodes and the row filter.
#include "grid/grid_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qx::grid {
namespace {

// Column 0 holds "r<real index>" so that moved rows can be told apart.
TGridModel& Numbered(TGridModel& g) {
  for (int r = 0; r < g.RowCount(); ++r) g.Cells(0, r) = "r" + std::to_string(r);
  return g;
}

std::vector<std::string> Column0(TGridModel& g) {
  std::vector<std::string> out;
  for (int r = 0; r < g.RowCount(); ++r) out.push_back(g.Cells(0, r));
  return out;
}

std::unique_ptr<TCellGraphic> Graphic(int kind, int number = 0, bool state = false) {
  auto g = std::make_unique<TCellGraphic>();
  g->Kind = static_cast<std::uint8_t>(kind);
  g->Number = number;
  g->State = state;
  return g;
}

TEST(GridModelGraphics, KindQueriesFollowEnableGraphics) {
  TGridModel g(2, 3);
  g.SetCellGraphic(1, 1, Graphic(4));
  EXPECT_EQ(g.CellGraphicKind(1, 1), kNoGraphicKind);
  EXPECT_EQ(g.GetCellGraphicColor(1, 1), kNoColor);
  g.EnableGraphics = true;
  EXPECT_EQ(g.CellGraphicKind(1, 1), 4);
  EXPECT_EQ(g.CellGraphicKind(0, 1), kNoGraphicKind);
  EXPECT_TRUE(g.HasCheckBox(1, 1));
  EXPECT_TRUE(g.RemoveCellGraphic(1, 1));
  EXPECT_FALSE(g.RemoveCellGraphic(1, 1));
}

TEST(GridModelGraphics, CheckBoxesAndSizes) {
  TGridModel g(2, 2);
  g.EnableGraphics = true;
  g.SetCellGraphic(0, 0, Graphic(5));
  g.SetCellGraphic(1, 0, Graphic(4, 0, true));
  struct Case {
    std::string before, after;
  } cases[] = {{"Y", "N"}, {"N", "Y"}, {"maybe", "Y"}};
  for (const Case& c : cases) {
    g.Cells(0, 0) = c.before;
    EXPECT_TRUE(g.ToggleCheckBox(0, 0));
    EXPECT_EQ(g.Cells(0, 0), c.after) << c.before;
  }
  bool checked = false;
  EXPECT_TRUE(g.CheckBoxState(1, 0, checked));
  EXPECT_TRUE(checked);
  g.ToggleCheckBox(1, 0);
  g.CheckBoxState(1, 0, checked);
  EXPECT_FALSE(checked);
  EXPECT_EQ(g.CellGraphicSize(1, 0, 60, 60), (TSize{15, 15}));
  EXPECT_EQ(FittedPictureSize(4, 100, 50, 60, 60, 0), (TSize{60, 30}));
  EXPECT_EQ(FittedPictureSize(3, 10, 10, 60, 60, 4), (TSize{10, 10}));
  EXPECT_EQ(FittedPictureSize(1, 10, 10, 60, 60, 4), (TSize{56, 56}));
}

TEST(GridModelGraphics, EachGraphicFreedOnceThroughRemoveClearInsertAndDestroy) {
  // Run under the address sanitizer: a double free or a leak fails it.
  TGridModel g(3, 5);
  g.EnableGraphics = true;
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 3; ++c) g.SetCellGraphic(c, r, Graphic(4));
  EXPECT_TRUE(g.RemoveCellGraphic(0, 0));
  g.ClearRect(0, 1, 2, 1);
  EXPECT_EQ(g.CellGraphicKind(1, 1), kNoGraphicKind);
  g.EnableGraphics = false;
  g.InsertRows(2, 2);  // new rows start empty with graphics off too
  g.EnableGraphics = true;
  EXPECT_EQ(g.CellGraphicKind(0, 2), kNoGraphicKind);
  EXPECT_EQ(g.CellGraphicKind(0, 4), 4);
  g.RemoveRows(4, 1);
  g.HideRows(3, 3);
  g.EnableGraphics = false;  // destruction frees every graphic, on or off, hidden or shown
}

TEST(GridModelGraphics, ClearRectLeavesGraphicsWhileGraphicsAreOff) {
  TGridModel g(1, 1);
  g.SetCellGraphic(0, 0, Graphic(4));
  g.Cells(0, 0) = "x";
  g.ClearRect(0, 0, 0, 0);
  EXPECT_EQ(g.Cells(0, 0), "");
  g.EnableGraphics = true;
  EXPECT_EQ(g.CellGraphicKind(0, 0), 4);
}

TEST(GridModelTyped, ReadsAndErrors) {
  TGridModel g(1, 1);
  struct Case {
    std::string text;
    int integer;
    double real;
  } cases[] = {{"", 0, 0.0}, {"42", 42, 42.0}, {"-7", -7, -7.0}};
  for (const Case& c : cases) {
    g.Cells(0, 0) = c.text;
    EXPECT_EQ(g.CellInteger(0, 0), c.integer) << c.text;
    EXPECT_DOUBLE_EQ(g.CellFloat(0, 0), c.real) << c.text;
  }
  g.Cells(0, 0) = "abc";
  try {
    (void)g.CellInteger(0, 0);
    ADD_FAILURE();
  } catch (const EExtGridError& e) {
    EXPECT_STREQ(e.what(), "Cell does not contain integer value");
  }
  try {
    (void)g.CellFloat(0, 0);
    ADD_FAILURE();
  } catch (const EExtGridError& e) {
    EXPECT_STREQ(e.what(), "Cell does not contain a float value");
  }
  g.SetCellInteger(0, 0, 12);
  EXPECT_EQ(g.Cells(0, 0), "12");
}

TEST(GridModelRowSelect, FlagsAndInvalidRow) {
  TGridModel g(1, 6);
  std::vector<int> repainted;
  g.OnRepaintRow = [&](int r) { repainted.push_back(r); };
  for (int bad : {-1, 6}) {
    try {
      g.SetRowSelected(bad, true);
      ADD_FAILURE() << bad;
    } catch (const EExtGridError& e) {
      EXPECT_STREQ(e.what(), "Invalid Row accessed");
    }
  }
  g.SetRowSelected(5, true);
  g.SetRowSelected(5, true);
  EXPECT_EQ(repainted, (std::vector<int>{5}));
  g.SelectionToRowSelect(2, 3, false);
  EXPECT_TRUE(g.RowSelected(2) && g.RowSelected(3) && g.RowSelected(5));
  g.SelectionToRowSelect(1, 1, true);
  EXPECT_TRUE(g.RowSelected(1));
  EXPECT_FALSE(g.RowSelected(2) || g.RowSelected(5));
  repainted.clear();
  g.ClearRowSelect();
  EXPECT_EQ(repainted, (std::vector<int>{1}));
  EXPECT_FALSE(g.RowSelected(1));
}

TEST(GridModelHidden, MappingsAndRestore) {
  TGridModel g(2, 7);
  Numbered(g);
  g.EnableGraphics = true;
  g.SetCellGraphic(1, 3, Graphic(4));
  g.HideRows(2, 2);
  EXPECT_TRUE(g.IsHiddenRow(2));
  EXPECT_EQ(g.RealRowIndex(2), 3);
  EXPECT_EQ(g.DisplayRowIndex(4), 3);
  g.UnHideRows(2, 2);
  g.HideRows(2, 4);
  EXPECT_EQ(Column0(g), (std::vector<std::string>{"r0", "r1", "r5", "r6"}));
  g.HideRows(3, 3);  // already hidden: nothing
  EXPECT_EQ(g.HiddenRowCount(), 3);
  g.UnHideRows(2, 4);
  EXPECT_EQ(Column0(g), (std::vector<std::string>{"r0", "r1", "r2", "r3", "r4", "r5", "r6"}));
  EXPECT_EQ(g.CellGraphicKind(1, 3), 4);
  g.HideRows(1, 1);
  g.HideRows(4, 5);
  g.UnHideAllRows();
  EXPECT_EQ(Column0(g), (std::vector<std::string>{"r0", "r1", "r2", "r3", "r4", "r5", "r6"}));
}

TEST(GridModelFilter, NothingMatchesThenOff) {
  TGridModel g(2, 5);
  Numbered(g);
  for (int r = 1; r < 5; ++r) g.Cells(1, r) = r % 2 ? "apple" : "pear";
  g.Filter.push_back({1, "a*", false});
  g.SetFilterActive(true);
  EXPECT_EQ(Column0(g), (std::vector<std::string>{"r0", "r1", "r3"}));
  g.SetFilterActive(false);
  EXPECT_EQ(Column0(g), (std::vector<std::string>{"r0", "r1", "r2", "r3", "r4"}));

  g.Filter = {{1, "kiwi", false}};
  g.SetFilterActive(true);
  ASSERT_EQ(g.RowCount(), 2);
  EXPECT_EQ(g.Cells(0, 1), "");
  EXPECT_EQ(g.FixedRows, 1);
  g.SetFilterActive(false);
  EXPECT_EQ(Column0(g), (std::vector<std::string>{"r0", "r1", "r2", "r3", "r4"}));
}

TEST(GridModelNodes, SpansAndNextNode) {
  struct Case {
    int span;
    std::vector<std::string> contracted;
  } cases[] = {
      {3, {"r0", "r1", "r4", "r5", "r6"}},
      {0, {"r0", "r1", "r5", "r6"}},
  };
  for (const Case& c : cases) {
    TGridModel g(1, 7);
    Numbered(g);
    g.EnableGraphics = true;
    g.SetCellGraphic(0, 1, Graphic(kNodeKind, c.span, true));
    g.SetCellGraphic(0, 5, Graphic(kNodeKind, 0, true));
    g.ContractNode(1);
    EXPECT_EQ(Column0(g), c.contracted) << c.span;
    g.ExpandNode(1);
    EXPECT_EQ(g.RowCount(), 7) << c.span;
    EXPECT_EQ(g.Cells(0, 3), "r3");
  }
}

TEST(GridModelNodes, ExpandingFirstKeepsSecondContractedAndFilteredRowsHidden) {
  TGridModel g(2, 8);
  Numbered(g);
  g.EnableGraphics = true;
  g.SetCellGraphic(0, 1, Graphic(kNodeKind, 0, true));
  g.SetCellGraphic(0, 4, Graphic(kNodeKind, 0, true));
  g.Cells(1, 3) = "out";
  g.Filter.push_back({1, "!out", false});
  g.ContractNode(4);  // hides 5..7
  g.ContractNode(1);  // hides 2, 3
  EXPECT_EQ(Column0(g), (std::vector<std::string>{"r0", "r1", "r4"}));
  g.ExpandNode(1);
  EXPECT_EQ(Column0(g), (std::vector<std::string>{"r0", "r1", "r2", "r3", "r4"}));

  g.SetFilterActive(true);  // takes r3 out
  g.ContractNode(1);
  g.ExpandNode(1);
  EXPECT_EQ(Column0(g), (std::vector<std::string>{"r0", "r1", "r2", "r4"}));
}

}  // namespace
}  // namespace qx::grid

namespace qx::grid {
namespace {

// Columns dropped by a smaller column count free their graphics (ASan
// watches for a leak or a second free), and moved columns and rows take
// their texts and graphics along.
TEST(GridModelShape, ColumnCountAndMovesKeepCellsTogether) {
  TGridModel g(4, 3);
  g.EnableGraphics = true;
  for (int c = 0; c < 4; ++c) {
    g.Cells(c, 1) = "c" + std::to_string(c);
    g.SetCellGraphic(c, 1, Graphic(3, c));
  }
  g.MoveColumn(0, 2);  // c1 c2 c0 c3
  g.MoveColumn(3, 1);  // c1 c3 c2 c0
  const char* order[] = {"c1", "c3", "c2", "c0"};
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(g.Cells(c, 1), order[c]);
    EXPECT_EQ(g.CellGraphic(c, 1)->Number, order[c][1] - '0');
  }
  g.MoveColumn(0, 4);  // outside: nothing
  EXPECT_EQ(g.Cells(0, 1), "c1");
  g.MoveRow(1, 0);
  EXPECT_EQ(g.Cells(0, 0), "c1");
  EXPECT_EQ(g.CellGraphic(0, 0)->Number, 1);
  EXPECT_EQ(g.CellGraphic(0, 1), nullptr);
  g.SetColCount(2);  // c2 and c0 go with their graphics
  EXPECT_EQ(g.ColCount(), 2);
  g.SetColCount(3);
  EXPECT_EQ(g.Cells(2, 0), "");
  EXPECT_EQ(g.CellGraphic(2, 0), nullptr);
  g.EnableGraphics = false;  // the rest is freed at destruction all the same
}

}  // namespace
}  // namespace qx::grid
